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
std::vector<ParsedChord> bracketedChords (const std::u32string& line, int& unparsedTokens)
{
    std::vector<ParsedChord> chords;
    size_t from = 0;

    for (;;)
    {
        auto open = line.find (U'[', from);
        if (open == std::u32string::npos)
            break;

        auto close = line.find (U']', open + 1);
        if (close == std::u32string::npos)
            break;

        auto length = close - open - 1;
        if (length >= 1 && length <= maxBracketedChordLength)
        {
            ParsedChord chord;
            if (parseChord (fromCodePoints (line.data() + open + 1, line.data() + close), chord))
                chords.push_back (chord);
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
bool readChordLine (ParsedSheet& sheet, const juce::String& line)
{
    auto words = splitWords (line);
    std::vector<ParsedChord> chords;

    for (auto& word : words)
    {
        ParsedChord chord;
        if (parseChord (word, chord))
            chords.push_back (chord);
    }

    const auto wordCount = (juce::int64) words.size();
    const auto chordCount = (juce::int64) chords.size();

    if (wordCount == 0 || chordCount == 0 || chordCount * 5 < wordCount * 3)
        return false;

    appendChords (sheet, chords);
    sheet.unparsedTokens += (int) (wordCount - chordCount);
    return true;
}
} // namespace

bool parseSheetHeading (const juce::String& line, juce::String& title, juce::String& sectionName)
{
    auto chars = toCodePoints (validUtf8 (line).trim());
    size_t begin = 0, end = chars.size();

    while (begin < end && isHeadingOpening (chars[begin]))
        ++begin;

    while (end > begin && isHeadingClosing (chars[end - 1]))
        --end;

    auto heading = fromCodePoints (chars.data() + begin, chars.data() + end).trim();
    if (heading.isEmpty() || heading.length() > maxHeadingLength)
        return false;

    auto folded = foldHeading (toCodePoints (heading));
    auto& keywords = foldedKeywords();

    for (size_t i = 0; i < keywords.size(); ++i)
    {
        if (startsWith (folded, keywords[i]))
        {
            title = heading;
            sectionName = sheetHeadingKeywords[i].sectionName;
            return true;
        }
    }

    return false;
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

    for (auto& rawLine : juce::StringArray::fromLines (validUtf8 (text)))
    {
        auto line = rawLine.trim();
        if (line.isEmpty())
            continue;

        juce::String title, sectionName;
        if (parseSheetHeading (line, title, sectionName))
        {
            openSheetBlock (sheet, title, sectionName);
            continue;
        }

        if (line.containsChar ('['))
        {
            auto chords = bracketedChords (toCodePoints (line), sheet.unparsedTokens);
            if (! chords.empty())
            {
                appendChords (sheet, chords);
                continue;
            }
        }

        if (! readChordLine (sheet, line))
            ++sheet.lyricLines;
    }

    auto& blocks = sheet.blocks;
    blocks.erase (std::remove_if (blocks.begin(), blocks.end(), [] (const SheetBlock& block) { return block.chords.empty(); }),
                  blocks.end());
    return sheet;
}

} // namespace plexa
