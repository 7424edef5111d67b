#pragma once

#include "lumo/UpdateInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{
// Updater state, process-wide, touched on the message thread only
// (appKey is written once before any check and then read by the check thread).
extern juce::String appKey;
extern juce::String installedVersion;
extern juce::String declinedVersion; // the offer turned down during this run
extern bool updateBusy;              // a check or a download is under way

void setUpdaterIdentity (const juce::String& applicationKey, const juce::String& version);

// One automatic check after the delay, on the message thread.
void scheduleAutoCheck (int delayMs);

// Starts one check unless a check or a download is under way.
void startUpdateCheck (bool manual);

// A right click on the component offers a manual check.
void attachManualCheck (juce::Component& component);

// The right-click menu and what its result does, apart from showing it.
juce::PopupMenu manualCheckMenu();
void handleManualCheckMenuResult (int result);

// The manifest address: the override file's, else the built-in one.
juce::File manifestOverrideFile();
juce::String builtInManifestUrl();
juce::String manifestUrl();

// Downloads and reads the manifest; blocking, for the check thread (or a test).
UpdateInfo fetchManifest();

void offerUpdate (const UpdateInfo& info);
void handleOfferResult (int result, const UpdateInfo& info);

// For the program's shutdown: drops a scheduled check, aborts a running check or
// download and waits up to timeoutMs for its thread. A partial download is removed.
void stopUpdater (int timeoutMs);

// Whether a check thread or a download still exists (finished ones are deleted later).
bool updaterHasWork();
} // namespace lumo
