/*
 * Converts a song between its header values and section rows and the line-based text that stores
 * them. Writing puts the marker line first, then the field=value lines, then one "[name] chords"
 * line for each row that has chords. Reading checks the marker, cuts views out of one repaired
 * copy of the text and sends each line to the section reader or the header reader. Loop rows are
 * stored as section numbers from 1 in a header line, so reading collects the numbers and marks the
 * rows after the last line.
 */
#include "notation/SongFile.h"

#include "notation/Chords.h"
#include "notation/TextReading.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace plexa
{
namespace
{
const char* const magicLine = "ZSNG1";
// Reading compares only this much, so a first line with another digit after it is accepted too.
const char* const magicPrefix = "ZSNG";

juce::String missingMagicError()   { return juce::String::fromUTF8 ("ZSNG1 ba\xc5\x9fl\xc4\xb1\xc4\x9f\xc4\xb1 yok"); }
juce::String noSectionsError()     { return juce::String::fromUTF8 ("Dosyada b\xc3\xb6l\xc3\xbcm yok"); }

// A value with a line break would end its line early and could pass for a
// header or section line of its own; it is written on one line instead.
juce::String onOneLine (const juce::String& value)
{
    return value.replaceCharacters ("\r\n", "  ");
}

// Values come from the user interface or an earlier read; they are written trimmed.
juce::String trimmedValue (const juce::String& value)
{
    return validUtf8 (value).trim();
}

juce::String keyText (const juce::String& key)
{
    // Text that parses as a chord is written under the parser's name for it; other text is only
    // trimmed.
    auto trimmed = trimmedValue (key);
    ParsedChord chord;
    return parseChord (trimmed, chord) ? chord.name : trimmed;
}

void addHeaderLine (juce::StringArray& lines, const char* field, const juce::String& value)
{
    // An empty value gets no line; on reading, the field then keeps its empty default.
    if (value.isNotEmpty())
        lines.add (juce::String (field) + "=" + onOneLine (value));
}

bool equalsIgnoringAsciiCase (std::string_view text, std::string_view lowerCaseWord)
{
    if (text.size() != lowerCaseWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        auto c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = (char) (c + ('a' - 'A'));
        if (c != lowerCaseWord[i])
            return false;
    }
    return true;
}

// The loop numbers of "loop=" values that can name a row: the others (0 for a
// piece without digits, negative numbers) are dropped at once.
void collectLoopNumbers (std::string_view value, std::vector<int>& numbers)
{
    size_t start = 0;
    for (;;)
    {
        auto comma = value.find (',', start);
        if (comma == std::string_view::npos)
            comma = value.size();

        // "1,,x,3" leaves 1 and 3, as the empty piece and "x" both read as 0.
        if (const auto n = readInteger (value.substr (start, comma - start)); n >= 1)
            numbers.push_back (n);

        if (comma == value.size())
            break;
        start = comma + 1;
    }
}

// Equal names and chord rows share one string: a long file of repeated rows
// then holds each text once. Only so many distinct texts are remembered.
class SharedTexts
{
public:
    juce::String get (std::string_view text)
    {
        if (text.empty())
            return {};
        if (auto found = texts.find (text); found != texts.end())
            return found->second;

        auto string = stringOf (text);
        // Beyond the limit new texts are still returned, just not shared.
        if (texts.size() < maxRemembered)
            texts.emplace (text, string);
        return string;
    }

private:
    static constexpr size_t maxRemembered = 4096;
    // The keys point into the text being read, not into the stored strings, so that buffer has to
    // outlive this map.
    std::unordered_map<std::string_view, juce::String> texts;
};

void readHeaderLine (std::string_view line, SongInfo& info, std::vector<int>& loopNumbers)
{
    // The first equals sign splits the line, so a value may hold more of them.
    auto equals = line.find ('=');
    if (equals == std::string_view::npos)
        return;

    const auto key = trimmed (line.substr (0, equals));
    const auto value = trimmed (line.substr (equals + 1));

    // A repeated field overwrites the earlier one, but loop numbers add up over several lines;
    // unknown fields are skipped.
    if (equalsIgnoringAsciiCase (key, "name"))        info.name = stringOf (value);
    else if (equalsIgnoringAsciiCase (key, "style"))  info.style = stringOf (value);
    else if (equalsIgnoringAsciiCase (key, "tempo"))  info.tempo = stringOf (value);
    else if (equalsIgnoringAsciiCase (key, "key"))    info.key = stringOf (value);
    else if (equalsIgnoringAsciiCase (key, "meter"))  info.meter = stringOf (value);
    else if (equalsIgnoringAsciiCase (key, "mode"))   info.autoMode = equalsIgnoringAsciiCase (value, "auto");
    else if (equalsIgnoringAsciiCase (key, "loop"))   collectLoopNumbers (value, loopNumbers);
}

void readSectionLine (std::string_view line, std::vector<SectionRow>& rows, SharedTexts& shared)
{
    // The caller has seen the opening bracket at index 0, so close is at least 1. "[MainA] C"
    // gives "MainA" and "C"; a row without chords is kept and counts for the loop numbers.
    auto close = line.find (']');
    if (close == std::string_view::npos)
        return;

    rows.push_back ({ shared.get (trimmed (line.substr (1, close - 1))), shared.get (trimmed (line.substr (close + 1))), false });
}
} // namespace

juce::String writeZsng (const SongInfo& info, const std::vector<SectionRow>& rows, const juce::String& fallbackStyle)
{
    auto style = trimmedValue (info.style);
    if (style.isEmpty())
        style = validUtf8 (fallbackStyle);

    juce::StringArray sectionLines, loopNumbers;

    for (auto& row : rows)
    {
        auto chords = trimmedValue (row.chords);
        if (chords.isEmpty())
            continue;

        sectionLines.add ("[" + onOneLine (validUtf8 (row.name)) + "] " + onOneLine (chords));

        // Counted after the add and over written lines only: of three rows with the second empty,
        // a looped third is stored as 2.
        if (row.loop)
            loopNumbers.add (juce::String (sectionLines.size()));
    }

    juce::StringArray lines;
    lines.add (magicLine);
    addHeaderLine (lines, "name", trimmedValue (info.name));
    addHeaderLine (lines, "style", style);
    addHeaderLine (lines, "tempo", trimmedValue (info.tempo));
    addHeaderLine (lines, "key", keyText (info.key));
    lines.add (juce::String ("mode=") + (info.autoMode ? "auto" : "manual"));
    addHeaderLine (lines, "meter", trimmedValue (info.meter));
    addHeaderLine (lines, "loop", loopNumbers.joinIntoString (","));
    lines.addArray (sectionLines);

    return lines.joinIntoString ("\n") + "\n";
}

bool readZsng (const juce::String& text, SongInfo& info, std::vector<SectionRow>& rows, juce::String& error)
{
    const auto valid = validUtf8 (text);
    const auto all = viewOf (valid);
    const auto firstLine = all.substr (0, all.find_first_of ("\r\n"));

    if (all.empty() || trimmed (firstLine).substr (0, 4) != magicPrefix)
    {
        error = missingMagicError();
        return false;
    }

    // Cleared only once the marker is accepted; a text without sections fails later, with info
    // already replaced and rows empty.
    info = {};
    rows.clear();
    std::vector<int> loopNumbers;
    SharedTexts shared;
    bool first = true;

    forEachLine (all, [&] (std::string_view rawLine)
    {
        if (std::exchange (first, false))
            return;

        const auto line = trimmed (rawLine);

        if (line.empty() || line.front() == '#')
            return;

        if (line.front() == '[')
            readSectionLine (line, rows, shared);
        else
            readHeaderLine (line, info, loopNumbers);
    });

    // collectLoopNumbers lets through only numbers from 1 up, so n - 1 cannot wrap; those past the
    // last row are ignored.
    for (auto n : loopNumbers)
        if ((size_t) n <= rows.size())
            rows[(size_t) n - 1].loop = true;

    if (rows.empty())
    {
        error = noSectionsError();
        return false;
    }

    return true;
}

} // namespace plexa
