#include "notation/StyleNames.h"

#include <gtest/gtest.h>

namespace plexa
{
namespace
{

TEST (StyleNames, NormaliseCutsTheLastZvkAndKeepsAsciiLettersAndDigitsLowerCased)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Pop 16.ZVK", "pop16" },
        { "pop16.zvk", "pop16" },
        { "Pop16", "pop16" },
        { "a.zvk.b.ZvK", "azvkb" },   // only the last ".zvk" cuts
        { "Slow.zvkRock", "slow" },   // whatever follows it goes too
        { "...!?", "" },
        { ".zvk", "" },
        { "", "" },
        { "Türkü 9/8", "trk98" },     // letters outside ASCII are dropped
        { "ROCK_2-B", "rock2b" },
    };
    for (const auto& [name, normalised] : cases)
        EXPECT_EQ (normalisedStyleName (juce::String::fromUTF8 (name)), normalised) << name;
}

} // namespace
} // namespace plexa
