#include "notation/Chords.h"

#include "notation/TextReading.h"

#include <cstring>

namespace plexa
{
namespace
{
constexpr const char* openingBrackets = "([{";
constexpr const char* closingMarks = ")]},.;:|";

bool isOneOf (juce::juce_wchar c, const char* set)
{
    return c > 0 && c < 0x80 && std::strchr (set, (int) c) != nullptr;
}

int rootOfLetter (juce::juce_wchar letter)
{
    switch (letter)
    {
        case 'A': case 'a': return 9;
        case 'B': case 'b': return 11;
        case 'C': case 'c': return 0;
        case 'D': case 'd': return 2;
        case 'E': case 'e': return 4;
        case 'F': case 'f': return 5;
        case 'G': case 'g': return 7;
        default:            return -1;
    }
}

const ChordTypeInfo* findChordTypeBySuffix (const char* suffix)
{
    for (auto& info : chordTypes)
        if (std::strcmp (info.suffix, suffix) == 0)
            return &info;

    return nullptr;
}

// The canonical suffix of a quality spelt exactly as one alias, or nullptr.
const char* suffixOfQuality (const std::u32string& quality)
{
    for (auto& alias : chordAliases)
    {
        auto length = std::strlen (alias.alias);

        if (quality.size() != length)
            continue;

        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
            same = quality[i] == (char32_t) (unsigned char) alias.alias[i];

        if (same)
            return alias.suffix;
    }

    return nullptr;
}

} // namespace

const ChordTypeInfo* findChordType (int type)
{
    for (auto& info : chordTypes)
        if (info.type == type)
            return &info;

    return nullptr;
}

juce::String chordName (int root, int type)
{
    juce::String name (noteNames[(size_t) (((root % 12) + 12) % 12)]);

    if (auto* info = findChordType (type))
        name << info->suffix;

    return name;
}

bool parseChord (const juce::String& text, ParsedChord& chord)
{
    auto chars = toCodePoints (validUtf8 (text).trim());
    size_t begin = 0, end = chars.size();

    while (begin < end && isOneOf (chars[begin], openingBrackets))
        ++begin;

    while (end > begin && isOneOf (chars[end - 1], closingMarks))
        --end;

    if (begin == end)
        return false;

    // A bass note after a slash is dropped; a slash in first place is left to fail.
    for (auto i = begin + 1; i < end; ++i)
    {
        if (chars[i] == '/')
        {
            end = i;
            break;
        }
    }

    auto root = rootOfLetter (chars[begin]);
    if (root < 0)
        return false;

    auto qualityStart = begin + 1;
    if (qualityStart < end && chars[qualityStart] == '#')
    {
        root = (root + 1) % 12;
        ++qualityStart;
    }
    else if (qualityStart < end && chars[qualityStart] == 'b')
    {
        root = (root + 11) % 12;
        ++qualityStart;
    }

    auto* type = &chordTypes[0];
    if (qualityStart < end)
    {
        auto* suffix = suffixOfQuality (chars.substr (qualityStart, end - qualityStart));
        if (suffix == nullptr)
            return false;

        type = findChordTypeBySuffix (suffix);
        jassert (type != nullptr);
    }

    chord.root = root;
    chord.type = type->type;
    chord.name = juce::String (noteNames[(size_t) root]) + type->suffix;
    return true;
}

} // namespace plexa
