/*
 * Turns freely spelled section names into a kind and a variation, and these back into names and
 * labels. Parsing repairs and trims the text, then tries one prefix after another and stores a
 * result only on a match. Variations count from 0 inside while names count from 1, so reading
 * digits and writing numbers shift by one in opposite directions. Each section is written in one
 * spelling: "f3" parses to variation 2 and is named "Fill3".
 */
#include "notation/Sections.h"

#include "notation/TextReading.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace plexa
{
namespace
{
// Empty text passes too; digitsAfter decides whether that counts.
bool isAllDigits (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c < '0' || c > '9')
            return false;
    }

    return true;
}

// The digits after a prefix give the variation: none, 0 and 1 are the first, n >= 2 is n - 1.
int variationOfDigits (const juce::String& digits)
{
    // readInteger stops at the int maximum, so a very long number gives a huge variation instead
    // of wrapping.
    auto n = readInteger (digits);
    return n >= 2 ? n - 1 : 0;
}

// The rest after the prefix, when the name starts with the prefix and the rest is digits
// (possibly none, when allowed).
bool digitsAfter (const juce::String& lowerName, const juce::String& name, const char* prefix,
                  bool emptyRestAllowed, int& variation)
{
    if (! lowerName.startsWith (prefix))
        return false;

    // Lower-casing changes A-Z one for one, so an offset found in lowerName fits name as well.
    auto rest = name.substring ((int) std::strlen (prefix));

    if (! isAllDigits (rest) || (rest.isEmpty() && ! emptyRestAllowed))
        return false;

    variation = variationOfDigits (rest);
    return true;
}

int mainLetterVariation (const juce::String& text)
{
    if (text.length() != 1)
        return -1;

    auto letter = text[0];
    if (letter >= 'a' && letter <= 'd')
        return (int) (letter - 'a');
    if (letter >= 'A' && letter <= 'D')
        return (int) (letter - 'A');
    return -1;
}

juce::String mainLetter (int variation)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + std::clamp (variation, 0, 3)));
}

juce::String numberAfter (int variation)
{
    // Widened first, because adding 1 to the largest int would overflow.
    return juce::String ((juce::int64) variation + 1);
}
} // namespace

bool parseSectionName (const juce::String& name, SectionId& id)
{
    auto trimmed = validUtf8 (name).trim();
    if (trimmed.isEmpty())
        return false;

    auto lower = asciiLowerCase (trimmed);
    int variation = 0;

    auto found = [&] (int kind, int v)
    {
        id.kind = kind;
        id.variation = v;
        return true;
    };

    if (digitsAfter (lower, trimmed, "intro", true, variation))
        return found (SectionKind::Intro, variation);
    if (digitsAfter (lower, trimmed, "ending", true, variation))
        return found (SectionKind::Ending, variation);
    if (digitsAfter (lower, trimmed, "fill", false, variation))
        return found (SectionKind::Fill, variation);
    if (digitsAfter (lower, trimmed, "f", false, variation))
        return found (SectionKind::Fill, variation);
    // Main takes digits as well: "main2" is variation 1, the same as "MainB".
    if (digitsAfter (lower, trimmed, "main", false, variation))
        return found (SectionKind::Main, variation);

    if (lower.startsWith ("main"))
    {
        // Blanks before the letter are accepted, so "Main b" gives 1; a bare "Main" has no letter
        // and fails.
        auto letterVariation = mainLetterVariation (trimmed.substring (4).trim());
        if (letterVariation >= 0)
            return found (SectionKind::Main, letterVariation);
    }

    // A lone letter from A to D, in either case, is a Main section too.
    auto letterVariation = mainLetterVariation (trimmed);
    if (letterVariation >= 0)
        return found (SectionKind::Main, letterVariation);

    return false;
}

juce::String sectionName (int kind, int variation)
{
    switch (kind)
    {
        case SectionKind::Intro:  return variation == 0 ? juce::String ("Intro") : "Intro" + numberAfter (variation);
        // "Main5" parses to variation 4 and is named with D, as are all higher ones.
        case SectionKind::Main:   return "Main" + (variation < 4 ? mainLetter (variation) : juce::String ("D"));
        case SectionKind::Fill:   return "Fill" + numberAfter (variation);
        case SectionKind::Ending: return variation == 0 ? juce::String ("Ending") : "Ending" + numberAfter (variation);
        default:                  return {};
    }
}

juce::String sectionLabel (int kind, int variation)
{
    switch (kind)
    {
        case SectionKind::Intro:  return "Intro " + numberAfter (variation);
        case SectionKind::Main:   return "Main " + (variation < 4 ? mainLetter (variation) : juce::String ("D"));
        case SectionKind::Fill:   return "Fill " + numberAfter (variation);
        case SectionKind::Ending: return "End " + numberAfter (variation);
        default:                  return "?";
    }
}

bool isIntroName (const juce::String& name)
{
    // Looser than parseSectionName: "Intro solo" passes here but does not parse there.
    return asciiLowerCase (validUtf8 (name).trim()).startsWith ("intro");
}

} // namespace plexa
