#include "notation/ChordSheet.h"

#include <cstdint>
#include <string_view>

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
char32_t foldCharacter (char32_t c)
{
    if (c == 0x130)
        c = 'I';
    else if (c == 0x131)
        c = 'i';

    return latinLowerCase (c);
}

std::u32string foldHeading (std::u32string text)
{
    for (auto& c : text)
        c = foldCharacter (c);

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
// heading are not looked at. Called for every line, so it folds into a buffer
// of its own instead of making strings.
int headingKeyword (std::string_view heading)
{
    if (heading.empty() || heading.size() > 4 * (size_t) maxHeadingLength)
        return -1;

    std::array<char32_t, maxHeadingLength> folded;
    size_t length = 0;
    const auto* const end = heading.data() + heading.size();

    for (juce::CharPointer_UTF8 p (heading.data()); p.getAddress() < end;)
    {
        if (length == folded.size())
            return -1;
        folded[length++] = foldCharacter ((char32_t) p.getAndAdvance());
    }

    const std::u32string_view text (folded.data(), length);
    auto& keywords = foldedKeywords();

    for (size_t i = 0; i < keywords.size(); ++i)
        if (text.substr (0, keywords[i].size()) == keywords[i])
            return (int) i;

    return -1;
}

// Reads a sheet line by line. Until the end it keeps each chord as a one-byte
// code and each block as the place where its chords start, so a sheet of
// millions of chords holds little more than its result, and the result's
// vectors are made at their final sizes.
class SheetReader
{
public:
    explicit SheetReader (std::string_view validText) : text (validText) {}

    void readLine (std::string_view rawLine)
    {
        const auto line = trimmed (rawLine);
        if (line.empty())
            return;

        const auto heading = headingText (line);
        if (const auto keyword = headingKeyword (heading); keyword >= 0)
        {
            blocks.push_back ({ (size_t) (heading.data() - text.data()), heading.size(), (size_t) keyword + 1, codes.size() });
            return;
        }

        if (line.find ('[') != std::string_view::npos && readBracketedChords (line))
            return;

        if (! readChordLine (line))
            ++counts.lyricLines;
    }

    ParsedSheet result()
    {
        // Their spare room would be held alongside the whole result.
        codes.shrink_to_fit();
        blocks.shrink_to_fit();

        auto sheet = std::move (counts);

        size_t kept = 0;
        for (size_t i = 0; i < blocks.size(); ++i)
            kept += firstChordAfter (i) > blocks[i].firstChord ? 1 : 0;
        sheet.blocks.reserve (kept);

        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const auto first = blocks[i].firstChord, last = firstChordAfter (i);
            if (first == last)
                continue;

            const auto& pending = blocks[i];
            openSheetBlock (sheet,
                            stringOf (text.substr (pending.titleStart, pending.titleBytes)),
                            pending.keyword > 0 ? sharedSectionName (pending.keyword - 1) : juce::String());

            auto& chords = sheet.blocks.back().chords;
            chords.reserve (last - first);
            for (auto k = first; k < last; ++k)
                chords.push_back (chordOfCode (codes[k]));
        }

        return sheet;
    }

private:
    // A heading (or the default block, with no title and keyword 0) and where
    // its chords start, in 16 bytes: a sheet may hold a heading every few lines.
    struct PendingBlock
    {
        size_t titleStart : 48;
        size_t titleBytes : 8; // a heading is at most 24 characters
        size_t keyword : 8;    // place in sheetHeadingKeywords + 1
        size_t firstChord;
    };

    size_t firstChordAfter (size_t block) const
    {
        return block + 1 < blocks.size() ? blocks[block + 1].firstChord : codes.size();
    }

    // The chords from lineStart on belong to a chord line of the current block.
    void acceptLine (size_t lineStart)
    {
        if (blocks.empty())
            blocks.push_back ({ 0, 0, 0, lineStart });

        ++counts.chordLines;
    }

    // The chords in square brackets, each pair scanned from just after the previous one.
    bool readBracketedChords (std::string_view line)
    {
        const auto lineStart = codes.size();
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
                ChordCode code = 0;
                if (readChordCode (inside, code))
                    codes.push_back (code);
                else
                    ++counts.unparsedTokens;
            }

            from = close + 1;
        }

        if (codes.size() == lineStart)
            return false;

        acceptLine (lineStart);
        return true;
    }

    // A line whose words are mostly (at least 3 in 5) chords.
    bool readChordLine (std::string_view line)
    {
        const auto lineStart = codes.size();
        juce::int64 wordCount = 0;

        forEachWord (line, [&] (std::string_view word)
        {
            ++wordCount;
            ChordCode code = 0;
            if (readChordCode (word, code))
                codes.push_back (code);
        });

        const auto chordCount = (juce::int64) (codes.size() - lineStart);

        if (wordCount == 0 || chordCount == 0 || chordCount * 5 < wordCount * 3)
        {
            codes.resize (lineStart);
            return false;
        }

        acceptLine (lineStart);
        counts.unparsedTokens += (int) (wordCount - chordCount);
        return true;
    }

    const std::string_view text;
    ParsedSheet counts; // its blocks are made by result()
    std::vector<ChordCode> codes; // every chord of the sheet, in order
    std::vector<PendingBlock> blocks; // in sheet order, empty ones included
};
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
    const auto valid = validUtf8 (text);
    SheetReader reader (viewOf (valid));
    forEachLine (viewOf (valid), [&reader] (std::string_view line) { reader.readLine (line); });
    return reader.result();
}

} // namespace plexa
