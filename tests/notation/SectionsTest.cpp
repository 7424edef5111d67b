/*
 * Reads section names into a kind and a variation, and writes such pairs as canonical names and as
 * labels. The variation counts from 0, while the text counts from 1 or uses the letters A to D, so
 * each direction has to shift by one. Names and labels are separate forms: the tests require every
 * canonical name to read back, but of the labels just those of Main.
 */
#include "notation/Sections.h"

#include <gtest/gtest.h>

namespace plexa
{
namespace
{

TEST (ParseSectionName, readsKindAndVariation)
{
    struct Case { const char* name; int kind, variation; };
    // The variation is the number less one, but 0 and a missing number also give 0. Main takes a
    // letter or a number, with spaces allowed before the letter, and a single letter from A to D
    // means Main by itself. A number too large for int is held at the largest int before one is
    // taken off.
    const Case cases[] = {
        { " intro3 ", Intro, 2 }, { "INTRO", Intro, 0 }, { "Intro", Intro, 0 },
        { "Intro0", Intro, 0 }, { "Intro1", Intro, 0 }, { "Intro2", Intro, 1 },
        { "ending2", Ending, 1 }, { "Ending", Ending, 0 }, { "ENDING3", Ending, 2 },
        { "Fill1", Fill, 0 }, { "f1", Fill, 0 }, { "F3", Fill, 2 }, { "fill12", Fill, 11 },
        { "MainB", Main, 1 }, { "main b", Main, 1 }, { "main  b", Main, 1 }, { "Main2", Main, 1 },
        { "b", Main, 1 }, { "Main A", Main, 0 }, { "mainD", Main, 3 }, { "D", Main, 3 },
        { "main1", Main, 0 }, { "main9", Main, 8 }, { "Main0", Main, 0 },
        { "intro99999999999999999999", Intro, std::numeric_limits<int>::max() - 1 },
    };

    for (auto& c : cases)
    {
        // No case expects -5, so a field that the reader forgets to set is noticed.
        SectionId id { -5, -5 };
        ASSERT_TRUE (parseSectionName (c.name, id)) << c.name;
        EXPECT_EQ (id.kind, c.kind) << c.name;
        EXPECT_EQ (id.variation, c.variation) << c.name;
    }
}

TEST (ParseSectionName, rejectsOtherNamesAndLeavesTheRecordAlone)
{
    // A space before the number is refused, as in "Fill 1" and "Intro 2". Fill needs a number,
    // though Intro and Ending do without one. "E" and "F" fail because the letters for Main end at
    // D, and text after the number is not ignored.
    const char* const names[] = {
        "", "   ", "End", "End 1", "Fill 1", "Intro 2", "f", "fill", "final", "Main",
        "MainE", "e", "Introduction", "ending-1", "Main AB", "verse", "E", "F", "1",
        "Intro 1", "Main+1", "intro2x",
    };

    for (auto* name : names)
    {
        // The preset pair must survive, so a caller can keep its old section when a name is
        // refused.
        SectionId id { 2, 7 };
        EXPECT_FALSE (parseSectionName (name, id)) << name;
        EXPECT_EQ (id, (SectionId { 2, 7 })) << name;
    }
}

TEST (SectionNames, canonicalNamesAndLabels)
{
    struct Case { int kind, variation; const char* name; const char* label; };
    // Names leave out the number for the first Intro and Ending, while labels show it. Main stays
    // at D from variation 3 on. An unknown kind gives an empty name and the label "?". The last
    // case needs a type wider than int, since 2147483647 + 1 does not fit.
    const Case cases[] = {
        { Intro, 0, "Intro", "Intro 1" }, { Intro, 1, "Intro2", "Intro 2" }, { Intro, 2, "Intro3", "Intro 3" },
        { Main, 0, "MainA", "Main A" }, { Main, 1, "MainB", "Main B" }, { Main, 3, "MainD", "Main D" },
        { Main, 4, "MainD", "Main D" }, { Main, 8, "MainD", "Main D" },
        { Fill, 0, "Fill1", "Fill 1" }, { Fill, 4, "Fill5", "Fill 5" },
        { Ending, 0, "Ending", "End 1" }, { Ending, 1, "Ending2", "End 2" },
        { 7, 0, "", "?" }, { -1, 0, "", "?" },
        { Fill, std::numeric_limits<int>::max(), "Fill2147483648", "Fill 2147483648" },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (sectionName (c.kind, c.variation), c.name) << c.kind << " " << c.variation;
        EXPECT_EQ (sectionLabel (c.kind, c.variation), c.label) << c.kind << " " << c.variation;
    }
}

TEST (SectionNames, choicesAreTheCanonicalNamesInOrder)
{
    const SectionId ids[] = {
        { Intro, 0 }, { Intro, 1 }, { Intro, 2 }, { Main, 0 }, { Main, 1 }, { Main, 2 }, { Main, 3 },
        { Fill, 0 }, { Fill, 1 }, { Fill, 2 }, { Fill, 3 }, { Fill, 4 }, { Ending, 0 }, { Ending, 1 }, { Ending, 2 },
    };

    // The loop indexes both lists with one counter, so their sizes must match first: 3 intros, 4
    // mains, 5 fills and 3 endings make 15.
    ASSERT_EQ (std::size (ids), sectionChoices.size());
    for (size_t i = 0; i < sectionChoices.size(); ++i)
        EXPECT_EQ (sectionName (ids[i].kind, ids[i].variation), sectionChoices[i]);
}

TEST (SectionNames, canonicalNamesReadBackAndOnlyMainLabelsDo)
{
    // Counting through the kinds relies on their being consecutive, with Intro first and Ending
    // last.
    for (int kind = Intro; kind <= Ending; ++kind)
    {
        for (int variation = 0; variation < 12; ++variation)
        {
            // Main names stop at D, so variations 4 to 11 come back as 3. For other kinds the
            // number survives: variation 5 of Fill is written "Fill6" and read as 5.
            const auto expected = kind == Main ? std::min (variation, 3) : variation;

            SectionId id;
            ASSERT_TRUE (parseSectionName (sectionName (kind, variation), id));
            EXPECT_EQ (id, (SectionId { kind, expected }));

            SectionId fromLabel;
            // "Main B" reads because spaces before the letter are skipped; "Intro 2", "Fill 1" and
            // "End 1" do not, so a label is no substitute for a stored name.
            EXPECT_EQ (parseSectionName (sectionLabel (kind, variation), fromLabel), kind == Main);
            if (kind == Main)
                EXPECT_EQ (fromLabel, (SectionId { kind, expected }));
        }
    }
}

TEST (IsIntroName, checksOnlyThePrefix)
{
    // The full reader refuses "Introduction" and "INTRO 2", but here the first five letters
    // decide, after trimming and regardless of case.
    EXPECT_TRUE (isIntroName ("Introduction"));
    EXPECT_TRUE (isIntroName ("  intro2 "));
    EXPECT_TRUE (isIntroName ("INTRO 2"));
    EXPECT_FALSE (isIntroName ("MainA"));
    EXPECT_FALSE (isIntroName ("Intr"));
    EXPECT_FALSE (isIntroName (""));
}

} // namespace
} // namespace plexa
