#include "notation/ChordSheet.h"

#include <algorithm>

namespace plexa
{
namespace
{
constexpr int maxHeadingLength = 24;
constexpr size_t maxBracketedChordLength = 10;

bool isHeadingOpening (char32_t c)
{
    return c == '[' || c == '(' || c == '{';
}

bool isHeadingClosing (char32_t c)
{
    return c == ')' || c == ']' || c == '}' || c == ':' || c == '.' || c == '-'
        || c == 0x2013 || c == 0x2014; // en and em dash
}

// Lower case for the Latin letters up to Latin Extended-A, which holds every
// Turkish letter. The C library would follow the locale, and in the C locale it
// leaves Ğ, Ş, Ç, Ö and Ü upper-case.
char32_t latinLowerCase (char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + ('a' - 'A');
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c == 0x178)
        return 0xFF;

    const bool upperIsEven = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool upperIsOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);

    if ((upperIsEven && c % 2 == 0) || (upperIsOdd && c % 2 == 1))
        return c + 1;

    return c;
}

// Dotted capital I and dotless i become plain I and i before lower-casing, so
// Turkish and English spellings of a heading compare alike.
std::u32string foldHeading (std::u32string text)
{
    for (auto& c : text)
    {
        if (c == 0x130)
            c = 'I';
        else if (c == 0x131)
            c = 'i';

        c = latinLowerCase (c);
    }

    return text;
}

const std::vector<std::u32string>& foldedKeywords()
{
    static const auto folded = []
    {
        std::vector<std::u32string> result;
        for (auto& entry : sheetHeadingKeywords)
            result.push_back (foldHeading (toCodePoints (juce::String::fromUTF8 (entry.keyword))));
        return result;
    }();

    return folded;
}

bool startsWith (const std::u32string& text, const std::u32string& prefix)
{
    return text.compare (0, prefix.size(), prefix) == 0;
}

// The chords in square brackets of a line, each pair scanned from just after the previous one.
std::vector<ParsedChord> bracketedChords (std::string_view line, int& unparsedTokens)
{
    std::vector<ParsedChord> chords;
    size_t from = 0;

    for (;;)
    {
        auto open = line.find ('[', from);
        if (open == std::string_view::npos)
            break;

        auto close = line.find (']', open + 1);
        if (close == std::string_view::npos)
            break;

        const auto inside = line.substr (open + 1, close - open - 1);
        // Counted in characters; more than 10 of them take more than 10 bytes.
        const auto length = inside.size() <= 4 * maxBracketedChordLength ? characterCount (inside) : inside.size();
        if (length >= 1 && length <= maxBracketedChordLength)
        {
            ParsedChord chord;
            if (parseChordView (inside, chord))
                chords.push_back (std::move (chord));
            else
                ++unparsedTokens;
        }

        from = close + 1;
    }

    return chords;
}

SheetBlock& currentBlock (ParsedSheet& sheet)
{
    if (sheet.blocks.empty())
        openSheetBlock (sheet, {}, {});

    return sheet.blocks.back();
}

void appendChords (ParsedSheet& sheet, const std::vector<ParsedChord>& chords)
{
    auto& block = currentBlock (sheet);
    block.chords.insert (block.chords.end(), chords.begin(), chords.end());
    ++sheet.chordLines;
}

// A line whose words are mostly (at least 3 in 5) chords.
bool readChordLine (ParsedSheet& sheet, std::string_view line)
{
    std::vector<ParsedChord> chords;
    juce::int64 wordCount = 0;

    forEachWord (line, [&] (std::string_view word)
    {
        ++wordCount;
        ParsedChord chord;
        if (parseChordView (word, chord))
            chords.push_back (std::move (chord));
    });

    const auto chordCount = (juce::int64) chords.size();

    if (wordCount == 0 || chordCount == 0 || chordCount * 5 < wordCount * 3)
        return false;

    appendChords (sheet, chords);
    sheet.unparsedTokens += (int) (wordCount - chordCount);
    return true;
}

// The heading text of a line (see parseSheetHeading), empty when the line is none.
std::string_view headingText (std::string_view line)
{
    auto text = trimmed (line);

    while (! text.empty() && isHeadingOpening ((unsigned char) text.front()))
        text.remove_prefix (1);

    for (;;)
    {
        if (! text.empty() && isHeadingClosing ((unsigned char) text.back()))
            text.remove_suffix (1);
        else if (text.size() >= 3 && text.substr (text.size() - 3, 2) == "\xe2\x80"
                 && (text.back() == '\x93' || text.back() == '\x94')) // en and em dash
            text.remove_suffix (3);
        else
            break;
    }

    return trimmed (text);
}

const juce::String& sharedSectionName (size_t keywordIndex)
{
    static const auto names = []
    {
        std::array<juce::String, sheetHeadingKeywords.size()> all;
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = sheetHeadingKeywords[i].sectionName;
        return all;
    }();

    return names[keywordIndex];
}

// The keyword that the heading text starts with, or -1; texts longer than a
// heading are not looked at.
int headingKeyword (std::string_view heading)
{
    if (heading.empty() || heading.size() > 4 * (size_t) maxHeadingLength || characterCount (heading) > (size_t) maxHeadingLength)
        return -1;

    const auto folded = foldHeading (toCodePoints (stringOf (heading)));
    auto& keywords = foldedKeywords();

    for (size_t i = 0; i < keywords.size(); ++i)
        if (startsWith (folded, keywords[i]))
            return (int) i;

    return -1;
}
} // namespace

bool parseSheetHeading (const juce::String& line, juce::String& title, juce::String& sectionName)
{
    const auto valid = validUtf8 (line);
    const auto heading = headingText (viewOf (valid));
    const auto keyword = headingKeyword (heading);
    if (keyword < 0)
        return false;

    title = stringOf (heading);
    sectionName = sharedSectionName ((size_t) keyword);
    return true;
}

void openSheetBlock (ParsedSheet& sheet, const juce::String& title, const juce::String& sectionName)
{
    SheetBlock block;
    block.title = title.isNotEmpty() ? title
                                     : juce::String::fromUTF8 ("B\xc3\xb6l\xc3\xbcm ") + juce::String ((juce::int64) sheet.blocks.size() + 1);
    block.sectionName = sectionName.isNotEmpty() ? sectionName : juce::String ("MainA");
    sheet.blocks.push_back (std::move (block));
}

ParsedSheet parseSheet (const juce::String& text)
{
    ParsedSheet sheet;
    const auto valid = validUtf8 (text);

    forEachLine (viewOf (valid), [&sheet] (std::string_view rawLine)
    {
        const auto line = trimmed (rawLine);
        if (line.empty())
            return;

        const auto heading = headingText (line);
        if (const auto keyword = headingKeyword (heading); keyword >= 0)
        {
            openSheetBlock (sheet, stringOf (heading), sharedSectionName ((size_t) keyword));
            return;
        }

        if (line.find ('[') != std::string_view::npos)
        {
            auto chords = bracketedChords (line, sheet.unparsedTokens);
            if (! chords.empty())
            {
                appendChords (sheet, chords);
                return;
            }
        }

        if (! readChordLine (sheet, line))
            ++sheet.lyricLines;
    });

    auto& blocks = sheet.blocks;
    blocks.erase (std::remove_if (blocks.begin(), blocks.end(), [] (const SheetBlock& block) { return block.chords.empty(); }),
                  blocks.end());
    return sheet;
}

} // namespace plexa
