#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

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

// Readers cut one buffer of valid UTF-8 (validUtf8's result) into views
// instead of making a string per piece. The views stay valid while the string
// they were taken from lives.
std::string_view viewOf (const juce::String& validText);
juce::String stringOf (std::string_view validText);

// As juce::String::trim: white space by the framework's test, at both ends.
std::string_view trimmed (std::string_view validText);

// The view's characters, as juce::String::length counts them.
std::size_t characterCount (std::string_view validText);

// readInteger over the view alone.
int readInteger (std::string_view validText);

// Calls forEach with each line, cut as juce::StringArray::fromLines cuts them
// (line feed, carriage return and line feed, or a lone carriage return).
template <typename ForEach>
void forEachLine (std::string_view text, ForEach&& forEach)
{
    std::size_t start = 0;
    while (start < text.size())
    {
        auto end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        forEach (text.substr (start, end - start));
        start = end;
        if (start < text.size())
            start += text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n' ? 2 : 1;
    }
}

// Calls forEach with each word of a line, as splitWords cuts them.
template <typename ForEach>
void forEachWord (std::string_view line, ForEach&& forEach)
{
    std::size_t i = 0;
    const auto isBreak = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < line.size())
    {
        while (i < line.size() && isBreak (line[i]))
            ++i;
        const auto start = i;
        while (i < line.size() && ! isBreak (line[i]))
            ++i;
        if (i > start)
            forEach (line.substr (start, i - start));
    }
}

} // namespace plexa
