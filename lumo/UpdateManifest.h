#pragma once

#include "lumo/UpdateInfo.h"

namespace lumo
{
// A manifest larger than this is refused rather than read into memory.
inline constexpr int maxManifestBytes = 1024 * 1024;

// Texts of a failed manifest fetch, shown for a check the user asked for.
juce::String serverUnreachableText();
juce::String manifestUnreadableText();
juce::String manifestIncompleteText();

// -1, 0 or 1: dotted versions compared part by part as leading integers,
// missing parts counting as 0 ("1.1.27" == "1.1.27.0", "1.10" > "1.9").
int compareVersions (const juce::String& a, const juce::String& b);

// The entry of appKey in a manifest text; never throws, whatever the text.
UpdateInfo readManifest (const juce::String& text, const juce::String& appKey);

// Same for the raw bytes of a response: UTF-8 (or a text with a byte-order mark),
// refused when longer than maxManifestBytes.
UpdateInfo readManifestData (const void* data, size_t size, const juce::String& appKey);

// The override file's address when it holds one (beginning with "http" in any case),
// else the built-in address.
juce::String manifestAddressFrom (const juce::File& overrideFile, const juce::String& builtInAddress);

// The address actually requested: a "t=" time parameter defeats caches.
juce::String manifestRequestAddress (const juce::String& address, juce::int64 timeMillis);
} // namespace lumo
