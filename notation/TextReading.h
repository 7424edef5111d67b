#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace plexa
{

// The text itself when it is well-formed UTF-8, else a copy in which every
// ill-formed sequence is replaced by U+FFFD. Files and pastes may hold any bytes;
// the framework's string walking assumes well-formed text and can step past
// the end of a string otherwise, so every reader starts with this.
juce::String validUtf8 (const juce::String& text);

// The pieces of a line between spaces, tabs, carriage returns and line feeds;
// empty pieces are dropped.
juce::StringArray splitWords (const juce::String& line);

// The pieces between every occurrence of the separator, empty pieces kept.
juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator);

// Leading white space, an optional minus sign and the digits that follow, as
// juce::String::getIntValue reads them, but held to the int range instead of
// wrapping around; 0 when there are no digits.
int readInteger (const juce::String& text);
int readInteger (juce::CharPointer_UTF8 text);

// Lower-cases A-Z only: the same on every machine, whatever the locale.
juce::String asciiLowerCase (const juce::String& text);

// The text's characters, for scanning by index in linear time.
std::u32string toCodePoints (const juce::String& text);
juce::String fromCodePoints (const char32_t* begin, const char32_t* end);

} // namespace plexa
