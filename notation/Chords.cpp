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
const char* suffixOfQuality (std::string_view quality)
{
    for (auto& alias : chordAliases)
        if (quality == alias.alias)
            return alias.suffix;

    return nullptr;
}

// One name string per root and type, built once and shared by every chord of
// that name (strings are reference-counted), so a long sheet or row holds no
// string per chord.
const juce::String& sharedChordName (int root, const ChordTypeInfo& type)
{
    static const auto names = []
    {
        std::array<juce::String, noteNames.size() * chordTypes.size()> all;
        for (size_t r = 0; r < noteNames.size(); ++r)
            for (size_t t = 0; t < chordTypes.size(); ++t)
                all[r * chordTypes.size() + t] = juce::String (noteNames[r]) + chordTypes[t].suffix;
        return all;
    }();

    return names[(size_t) root * chordTypes.size() + (size_t) (&type - chordTypes.data())];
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
    const auto valid = validUtf8 (text);
    return parseChordView (viewOf (valid), chord);
}

bool parseChordView (std::string_view validText, ParsedChord& chord)
{
    ChordCode code = 0;
    if (! readChordCode (validText, code))
        return false;

    chord = chordOfCode (code);
    return true;
}

bool readChordCode (std::string_view validText, ChordCode& code)
{
    // Every mark, letter and suffix of the grammar is ASCII, so the bytes can be
    // compared directly: a byte of a longer character never matches one.
    const auto chars = trimmed (validText);
    size_t begin = 0, end = chars.size();

    while (begin < end && isOneOf ((unsigned char) chars[begin], openingBrackets))
        ++begin;

    while (end > begin && isOneOf ((unsigned char) chars[end - 1], closingMarks))
        --end;

    if (begin == end)
        return false;

    // A bass note after a slash is dropped; a slash in first place is left to fail.
    if (auto slash = chars.find ('/', begin + 1); slash != std::string_view::npos && slash < end)
        end = slash;

    auto root = rootOfLetter ((unsigned char) chars[begin]);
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

    code = (ChordCode) ((size_t) root * chordTypes.size() + (size_t) (type - chordTypes.data()));
    return true;
}

static_assert (noteNames.size() * chordTypes.size() <= 256, "a chord code is one byte");

ParsedChord chordOfCode (ChordCode code)
{
    jassert ((size_t) code < noteNames.size() * chordTypes.size());
    const auto root = (size_t) code / chordTypes.size();
    const auto& type = chordTypes[(size_t) code % chordTypes.size()];
    return { (int) root, type.type, sharedChordName ((int) root, type) };
}

} // namespace plexa
