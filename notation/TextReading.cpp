#include "notation/TextReading.h"

#include <limits>
#include <string>

namespace plexa
{
namespace
{
bool isWordBreak (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

// Both splitters walk the text once and cut it by byte ranges, so long lines and
// many separators stay linear (juce::String indexing is not constant-time).
juce::StringArray splitWords (const juce::String& line)
{
    juce::StringArray words;
    auto p = line.getCharPointer();

    while (! p.isEmpty())
    {
        while (! p.isEmpty() && isWordBreak (*p))
            ++p;

        auto start = p;
        while (! p.isEmpty() && ! isWordBreak (*p))
            ++p;

        if (p != start)
            words.add (juce::String (start, p));
    }

    return words;
}

juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray pieces;
    auto p = text.getCharPointer();

    for (;;)
    {
        auto start = p;
        while (! p.isEmpty() && *p != separator)
            ++p;

        pieces.add (juce::String (start, p));

        if (p.isEmpty())
            break;

        ++p;
    }

    return pieces;
}

int readInteger (const juce::String& text)
{
    return readInteger (text.getCharPointer());
}

int readInteger (juce::CharPointer_UTF8 text)
{
    auto p = text.findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    // Accumulated as a negative number so that the int minimum fits too.
    constexpr auto lowest = std::numeric_limits<int>::min();
    int value = 0;
    bool saturated = false;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        auto digit = (int) (c - '0');

        if (saturated || value < (lowest + digit) / 10)
            saturated = true;
        else
            value = value * 10 - digit;
    }

    if (negative)
        return saturated ? lowest : value;

    if (saturated || value == lowest)
        return std::numeric_limits<int>::max();

    return -value;
}

juce::String asciiLowerCase (const juce::String& text)
{
    // Bytes of multi-byte characters are never in A-Z, so the bytes can be changed in place.
    std::string bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

    for (auto& byte : bytes)
        if (byte >= 'A' && byte <= 'Z')
            byte = (char) (byte + ('a' - 'A'));

    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

std::u32string toCodePoints (const juce::String& text)
{
    std::u32string result;
    result.reserve (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result.push_back ((char32_t) p.getAndAdvance());

    return result;
}

juce::String fromCodePoints (const char32_t* begin, const char32_t* end)
{
    static_assert (sizeof (char32_t) == sizeof (juce::CharPointer_UTF32::CharType));
    auto* first = reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (begin);
    auto* last = reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (end);
    return juce::String (juce::CharPointer_UTF32 (first), juce::CharPointer_UTF32 (last));
}

} // namespace plexa
