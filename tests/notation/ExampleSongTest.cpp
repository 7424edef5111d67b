#include "notation/Sections.h"
#include "notation/SongFile.h"

#include <gtest/gtest.h>

namespace plexa
{
namespace
{

const juce::File sourceDir { PLEXA_SOURCE_DIR };

TEST (ExampleSong, namesOnlySectionsTheDeviceKnowsAsTheProgramWritesThem)
{
    SongInfo info;
    std::vector<SectionRow> rows;
    juce::String error;
    ASSERT_TRUE (readZsng (sourceDir.getChildFile ("songs/demo.zsng").loadFileAsString(), info, rows, error)) << error;

    bool hasFill = false;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        SectionId id { -1, -1 };
        ASSERT_TRUE (parseSectionName (row.name, id));
        EXPECT_EQ (sectionName (id.kind, id.variation), row.name);
        hasFill = hasFill || id.kind == SectionKind::Fill;
    }
    EXPECT_TRUE (hasFill) << "the example shows a fill";
}

TEST (ExampleSong, isTheSongTheReadmeShows)
{
    const auto readme = sourceDir.getChildFile ("README.md").loadFileAsString();
    juce::StringArray lines;
    lines.addLines (sourceDir.getChildFile ("songs/demo.zsng").loadFileAsString().trimEnd());
    for (auto& line : lines)
        line = "      " + line;
    EXPECT_TRUE (readme.contains (lines.joinIntoString ("\n") + "\n")) << "indented as a block of the README";
}

} // namespace
} // namespace plexa
