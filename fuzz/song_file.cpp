#include "notation/SongFile.h"

#include "notation/Chords.h"

#include "FuzzText.h"

namespace
{
using namespace plexa;

// What the song tab would hold after opening the file: the key as the writer
// puts it, so that writing and reading again must give the same song.
SongInfo inWrittenForm (SongInfo info)
{
    ParsedChord chord;
    if (parseChord (info.key, chord))
        info.key = chord.name;
    return info;
}

std::vector<SectionRow> rowsWithChords (const std::vector<SectionRow>& rows)
{
    std::vector<SectionRow> result;
    for (auto& row : rows)
        if (row.chords.isNotEmpty())
            result.push_back (row);
    return result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    SongInfo info;
    std::vector<SectionRow> rows;
    juce::String error;

    if (! readZsng (fuzzText (data, size), info, rows, error))
    {
        FUZZ_CHECK (error.isNotEmpty());
        return 0;
    }

    FUZZ_CHECK (! rows.empty());

    const auto song = inWrittenForm (info);
    const auto expectedRows = rowsWithChords (rows);
    const auto text = writeZsng (song, rows, {});

    SongInfo readInfo;
    std::vector<SectionRow> readRows;
    const auto readBack = readZsng (text, readInfo, readRows, error);

    FUZZ_CHECK (readBack == ! expectedRows.empty());
    FUZZ_CHECK (readInfo == song);
    if (readBack)
        FUZZ_CHECK (readRows == expectedRows);

    // The written text is the writer's own: writing what was read gives it again.
    FUZZ_CHECK (writeZsng (readInfo, readRows, {}) == text);

    return 0;
}
