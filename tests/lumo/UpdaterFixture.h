#pragma once

#include "lumo/Updater.h"
#include "notation/Utf8.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <memory>

namespace plexa::test
{
// Hashes the raw bytes into lower-case hex, ready to be passed as the sha256 of a manifest.
inline juce::String digestOf (const juce::MemoryBlock& data)
{
    return juce::SHA256 (data).toHexString();
}

inline juce::MemoryBlock bytes (int count, int seed = 7)
{
    juce::MemoryBlock block ((size_t) count);
    // A repeatable pattern: with seed 7 it starts 7, 38, 69. Another seed from 0 to 255 gives
    // different content of the same length, useful for a body that must not match a digest.
    for (int i = 0; i < count; ++i)
        static_cast<char*> (block.getData())[i] = (char) ((i * 31 + seed) & 0xff);
    return block;
}

// A manifest with one entry for "plexa-studio"; fields left empty are omitted.
inline juce::String manifestJson (const juce::String& version, const juce::String& url,
                                  const juce::String& sha256 = {}, const juce::String& notes = {})
{
    // These objects are reference counted. Each raw pointer is handed to a juce::var below, which
    // then owns it, so nothing is deleted here.
    auto* entry = new juce::DynamicObject();
    if (version.isNotEmpty())
        entry->setProperty ("version", version);
    if (url.isNotEmpty())
        entry->setProperty ("url", url);
    if (sha256.isNotEmpty())
        entry->setProperty ("sha256", sha256);
    if (notes.isNotEmpty())
        entry->setProperty ("notes", notes);
    auto* apps = new juce::DynamicObject();
    // An empty neighbour entry, so a reader has to choose by key and can't just take the first
    // entry.
    apps->setProperty ("other-app", juce::var (new juce::DynamicObject()));
    apps->setProperty ("plexa-studio", juce::var (entry));
    auto* root = new juce::DynamicObject();
    root->setProperty ("apps", juce::var (apps));
    return juce::JSON::toString (juce::var (root));
}

// An address on 127.0.0.1 where nothing listens any more.
inline juce::String refusedAddress()
{
    int port = 0;
    {
        // The server lives only inside this block. Its port number is kept, and the destructor has
        // run before the address is built.
        LocalHttpServer gone;
        port = gone.port();
    }
    return "http://127.0.0.1:" + juce::String (port) + "/m";
}

// An application object that records the updater's request to quit.
class RecordingApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "updater test"; }
    const juce::String getApplicationVersion() override { return "1.1.27"; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    // The JUCE default would really quit the message loop and end the test run, so the request is
    // just counted.
    void systemRequestedQuit() override { ++quitRequests; }

    int quitRequests = 0;
};

// The visible message boxes and progress windows on the desktop.
inline std::vector<juce::AlertWindow*> visibleAlerts()
{
    std::vector<juce::AlertWindow*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (alert->isVisible())
                found.push_back (alert);
    return found;
}

inline juce::AlertWindow* alertTitled (const juce::String& title)
{
    // AlertWindow passes its title on as the component name, which is why the name is compared.
    // The result is null when no visible box matches, and the pointer gives no ownership.
    for (auto* alert : visibleAlerts())
        if (alert->getName() == title)
            return alert;
    return nullptr;
}

// The box's message: 7.0.5 keeps it only in the accessible description, after the title.
inline juce::String alertMessage (const juce::AlertWindow& alert)
{
    // With the name "Update" and the description "Update. Ready" this yields "Ready". If the title
    // isn't found, the result is empty.
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

inline juce::StringArray alertButtons (const juce::AlertWindow& alert)
{
    juce::StringArray texts;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

inline bool pressAlertButton (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
            {
                // The click is posted as a message, not carried out here. True means that the
                // button was found, and callers have to pump messages before they look for its
                // effect.
                button->triggerClick();
                return true;
            }
    return false;
}

// Each test: its own server, an override file pointing at it, stand-in programs first
// on PATH, the updater idle with the program's identity, and no box left over.
class UpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratch = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("updater-test");
        scratch.deleteRecursively();
        tempFolder = scratch.getChildFile ("tmp");
        tempFolder.createDirectory();
        standIns = scratch.getChildFile ("bin");
        standIns.createDirectory();
        openerRecord = scratch.getChildFile ("opened.txt");
        // Stands in for the desktop's opener: it appends each argument as one line to the record,
        // which openedPaths reads back, so nothing is really opened.
        writeScript (standIns.getChildFile ("xdg-open"),
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + openerRecord.getFullPathName() + "'; done");

        savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        savedTemp = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});
        setenv ("PATH", (standIns.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
        setenv ("TMPDIR", tempFolder.getFullPathName().toRawUTF8(), 1);

        pointOverrideAt (server.url ("/manifest.json"));
        lumo::setUpdaterIdentity ("plexa-studio", "1.1.27");
        // Process-wide state: a version declined in one test would otherwise carry over into the
        // next.
        lumo::declinedVersion = {};
        app = std::make_unique<RecordingApp>();
    }

    void TearDown() override
    {
        // The order matters. The updater stops while the application and the environment still
        // exist, then open boxes are cancelled, and the short pump lets those cancellations be
        // delivered before the application object goes.
        lumo::stopUpdater (5000);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpFor (50);
        app.reset();
        setenv ("PATH", savedPath.toRawUTF8(), 1);
        setenv ("TMPDIR", savedTemp.toRawUTF8(), 1);
        lumo::manifestOverrideFile().deleteFile();
        scratch.deleteRecursively();
    }

    static void pointOverrideAt (const juce::String& address)
    {
        auto file = lumo::manifestOverrideFile();
        // The folder may not exist yet on a fresh machine, and the file can't be written without
        // it.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (address);
    }

    void serveInstaller (const juce::MemoryBlock& body, bool withLength = true)
    {
        LocalHttpServer::Route route;
        route.body = body;
        route.sendLength = withLength;
        server.setRoute ("/setup.exe", route);
    }

    void serveManifest (const juce::String& version, const juce::String& sha256, const juce::String& notes = {})
    {
        // The url always names /setup.exe on this server, so a test that goes on to download needs
        // serveInstaller as well. An empty digest or empty notes are left out of the JSON.
        server.setText ("/manifest.json", manifestJson (version, server.url ("/setup.exe"), sha256, notes));
    }

public:
    // Runs one check and waits until its thread is gone.
    static bool runCheck (bool manual)
    {
        lumo::startUpdateCheck (manual);
        // Pumping keeps the message thread alive while the check runs. False means that there was
        // still work when the time ran out.
        return pumpUntil ([] { return ! lumo::updaterHasWork(); }, 20000);
    }

protected:
    static bool updaterIdle()
    {
        return pumpUntil ([] { return ! lumo::updaterHasWork(); }, 30000);
    }

    juce::StringArray openedPaths() const
    {
        juce::StringArray lines;
        if (openerRecord.existsAsFile())
            lines.addLines (openerRecord.loadFileAsString().trimEnd());
        // Each recorded line ends in a line break. Without the trim, addLines would add an empty
        // entry at the end.
        return lines;
    }

    // Built with the fixture, so its address is known when SetUp writes the override, and
    // destroyed only after TearDown has stopped the updater.
    LocalHttpServer server;
    juce::File scratch, tempFolder, standIns, openerRecord;
    juce::String savedPath, savedTemp;
    std::unique_ptr<RecordingApp> app;
};
} // namespace plexa::test
