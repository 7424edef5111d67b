#include "notation/SongFile.h"

#include "notation/Chords.h"
#include "notation/TextReading.h"

namespace plexa
{
namespace
{
const char* const magicLine = "ZSNG1";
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
    auto trimmed = trimmedValue (key);
    ParsedChord chord;
    return parseChord (trimmed, chord) ? chord.name : trimmed;
}

void addHeaderLine (juce::StringArray& lines, const char* field, const juce::String& value)
{
    if (value.isNotEmpty())
        lines.add (juce::String (field) + "=" + onOneLine (value));
}

// Every number of a "loop=" value, in order; a piece without digits reads as 0.
void collectLoopNumbers (const juce::String& value, std::vector<int>& numbers)
{
    for (auto p = value.getCharPointer();; ++p)
    {
        numbers.push_back (readInteger (p));

        while (! p.isEmpty() && *p != ',')
            ++p;

        if (p.isEmpty())
            break;
    }
}

void readHeaderLine (const juce::String& line, SongInfo& info, std::vector<int>& loopNumbers)
{
    auto equals = line.indexOfChar ('=');
    if (equals < 0)
        return;

    auto key = asciiLowerCase (line.substring (0, equals).trim());
    auto value = line.substring (equals + 1).trim();

    if (key == "name")        info.name = value;
    else if (key == "style")  info.style = value;
    else if (key == "tempo")  info.tempo = value;
    else if (key == "key")    info.key = value;
    else if (key == "meter")  info.meter = value;
    else if (key == "mode")   info.autoMode = asciiLowerCase (value) == "auto";
    else if (key == "loop")   collectLoopNumbers (value, loopNumbers);
}

void readSectionLine (const juce::String& line, std::vector<SectionRow>& rows)
{
    auto close = line.indexOfChar (']');
    if (close < 0)
        return;

    rows.push_back ({ line.substring (1, close).trim(), line.substring (close + 1).trim(), false });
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
    auto lines = juce::StringArray::fromLines (validUtf8 (text));

    if (lines.isEmpty() || ! lines[0].trim().startsWith (magicPrefix))
    {
        error = missingMagicError();
        return false;
    }

    info = {};
    rows.clear();
    std::vector<int> loopNumbers;

    for (int i = 1; i < lines.size(); ++i)
    {
        auto line = lines[i].trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        if (line.startsWithChar ('['))
            readSectionLine (line, rows);
        else
            readHeaderLine (line, info, loopNumbers);
    }

    for (auto n : loopNumbers)
        if (n >= 1 && (size_t) n <= rows.size())
            rows[(size_t) n - 1].loop = true;

    if (rows.empty())
    {
        error = noSectionsError();
        return false;
    }

    return true;
}

} // namespace plexa
