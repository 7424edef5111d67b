#include "notation/TextReading.h"

#include <limits>
#include <string>

namespace plexa
{
namespace
{
// The bytes of the UTF-8 sequence at the start of bytes: a whole character
// (complete is set), or the longest start of one before it breaks off, at least
// one byte, which a reader replaces by one U+FFFD.
size_t sequenceLength (const unsigned char* bytes, bool& complete)
{
    const auto lead = bytes[0];
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte

    complete = false;

    if (lead < 0x80)                       length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0)                 { length = 3; low = 0xA0; } // no overlong forms
    else if (lead == 0xED)                 { length = 3; high = 0x9F; } // no surrogates
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0)                 { length = 4; low = 0x90; }
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4)                 { length = 4; high = 0x8F; } // nothing above U+10FFFF
    else                                   return 1;

    size_t i = 1;
    for (; i < length; ++i)
    {
        const auto byte = bytes[i];
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF))
            break;
    }

    complete = i == length;
    return i;
}
} // namespace

juce::String validUtf8 (const juce::String& text)
{
    auto* bytes = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    size_t i = 0;

    bool complete = true;

    while (bytes[i] != 0)
    {
        auto length = sequenceLength (bytes + i, complete);
        if (! complete)
            break;
        i += length;
    }

    if (bytes[i] == 0)
        return text;

    std::string repaired (reinterpret_cast<const char*> (bytes), i);

    while (bytes[i] != 0)
    {
        auto length = sequenceLength (bytes + i, complete);

        if (complete)
            repaired.append (reinterpret_cast<const char*> (bytes + i), length);
        else
            repaired += "\xef\xbf\xbd"; // U+FFFD

        i += length;
    }

    return juce::String (juce::CharPointer_UTF8 (repaired.data()), juce::CharPointer_UTF8 (repaired.data() + repaired.size()));
}

// Both splitters walk the text once and cut it by byte ranges, so long lines and
// many separators stay linear (juce::String indexing is not constant-time).
juce::StringArray splitWords (const juce::String& line)
{
    juce::StringArray words;
    const auto text = validUtf8 (line);
    forEachWord (viewOf (text), [&words] (std::string_view word) { words.add (stringOf (word)); });
    return words;
}

juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray pieces;
    const auto valid = validUtf8 (text);
    auto p = valid.getCharPointer();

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

namespace
{
// Digits from p up to the first non-digit (or end), held to the int range
// instead of wrapping around.
template <typename Next>
int accumulateDigits (bool negative, Next&& nextCharacter)
{
    // Accumulated as a negative number so that the int minimum fits too.
    constexpr auto lowest = std::numeric_limits<int>::min();
    int value = 0;
    bool saturated = false;

    for (auto c = nextCharacter(); c >= '0' && c <= '9'; c = nextCharacter())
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

bool isWhiteSpaceAt (const char* p)
{
    // Most characters are ASCII, for which the framework's narrow test gives the
    // same answer without a library call.
    if (((unsigned char) *p) < 0x80)
        return juce::CharacterFunctions::isWhitespace (*p);
    return juce::CharacterFunctions::isWhitespace (*juce::CharPointer_UTF8 (p));
}

// The start of the character whose last byte is just before end.
const char* startOfLastCharacter (const char* begin, const char* end)
{
    auto p = end - 1;
    while (p > begin && (((unsigned char) *p) & 0xC0) == 0x80)
        --p;
    return p;
}

std::size_t lengthOfCharacterAt (const char* p)
{
    const auto lead = (unsigned char) *p;
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}
} // namespace

int readInteger (juce::CharPointer_UTF8 text)
{
    auto p = text.findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    bool first = true;
    return accumulateDigits (negative, [&]
    {
        if (! first)
            ++p;
        first = false;
        return *p;
    });
}

int readInteger (std::string_view text)
{
    const auto* p = text.data();
    const auto* end = p + text.size();
    while (p < end && isWhiteSpaceAt (p))
        p += lengthOfCharacterAt (p);

    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;

    return accumulateDigits (negative, [&]() -> char { return p < end ? *p++ : '\0'; });
}

std::string_view viewOf (const juce::String& validText)
{
    return { validText.toRawUTF8(), validText.getNumBytesAsUTF8() };
}

juce::String stringOf (std::string_view validText)
{
    if (validText.empty())
        return {};
    return juce::String (juce::CharPointer_UTF8 (validText.data()), juce::CharPointer_UTF8 (validText.data() + validText.size()));
}

std::string_view trimmed (std::string_view text)
{
    const auto* begin = text.data();
    const auto* end = begin + text.size();

    while (begin < end && isWhiteSpaceAt (begin))
        begin += lengthOfCharacterAt (begin);

    while (end > begin)
    {
        const auto* last = startOfLastCharacter (begin, end);
        if (! isWhiteSpaceAt (last))
            break;
        end = last;
    }

    return { begin, (std::size_t) (end - begin) };
}

std::size_t characterCount (std::string_view text)
{
    std::size_t count = 0;
    for (auto c : text)
        count += (((unsigned char) c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

juce::String asciiLowerCase (const juce::String& text)
{
    // Bytes of multi-byte characters are never in A-Z, so the bytes can be changed in place.
    std::string bytes (text.toRawUTF8());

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
