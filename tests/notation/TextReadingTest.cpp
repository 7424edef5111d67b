/*
 * Checks that raw bytes become well-formed text, and that text is split, lower-cased and read as
 * numbers by fixed rules. Two small helpers carry bytes into a juce::String and back, so the UTF-8
 * cases compare exact bytes and not what a display would show. One test goes through readZsng, to
 * show that the repair reaches the fields a reader fills in.
 */
#include "notation/TextReading.h"

#include "notation/SongFile.h"

#include <gtest/gtest.h>

namespace plexa
{
namespace
{

juce::String bytes (const std::string& raw)
{
    return juce::String::fromUTF8 (raw.data(), (int) raw.size());
}

std::string bytesOf (const juce::String& text)
{
    return text.toRawUTF8();
}

TEST (ValidUtf8, replacesEachIllFormedSequenceByOneReplacementCharacter)
{
    const std::string replacement = "\xef\xbf\xbd";
    struct Case { std::string in, out; };
    // The literal "a\x80" "b" is split because a hex escape takes in whatever hex digits follow:
    // \x80b would be one escape.
    const Case cases[] = {
        { "", "" },
        { "plain", "plain" },
        { "\xc3\x87\xc4\xb1\xc4\x9f \xe2\x80\x93 \xf0\x9f\x8e\xb5", "\xc3\x87\xc4\xb1\xc4\x9f \xe2\x80\x93 \xf0\x9f\x8e\xb5" },
        { "a\x80" "b", "a" + replacement + "b" },
        { "\xc0\x80", replacement + replacement },                // overlong NUL
        { "\xe0\x80\xaf", replacement + replacement + replacement }, // overlong slash
        { "\xed\xa0\x80", replacement + replacement + replacement }, // surrogate
        { "\xf4\x90\x80\x80", replacement + replacement + replacement + replacement }, // above U+10FFFF
        { "\xe2\x82", replacement },                              // cut short at the end
        { "\xe2\x82x", replacement + "x" },
        { "\xff\xfe" "C", replacement + replacement + "C" },
        { "\xf0\x9f\x8e", replacement },
    };

    for (auto& c : cases)
        EXPECT_EQ (bytesOf (validUtf8 (bytes (c.in))), c.out) << c.in;
}

TEST (ValidUtf8, readersHandOutOnlyWellFormedText)
{
    SongInfo info;
    std::vector<SectionRow> rows;
    juce::String error;
    // \xc3 needs a continuation byte but a space follows, so that one byte is replaced and the
    // space stays.
    ASSERT_TRUE (readZsng (bytes ("ZSNG1\nname=\xc3 x\n[\xf0\x9f] C \x80\n"), info, rows, error));

    EXPECT_EQ (bytesOf (info.name), "\xef\xbf\xbd x");
    EXPECT_EQ (bytesOf (rows.at (0).name), "\xef\xbf\xbd");
    EXPECT_EQ (bytesOf (rows.at (0).chords), "C \xef\xbf\xbd");
}

TEST (ReadInteger, readsLikeTheFrameworkButHoldsToTheIntRange)
{
    // Reading stops at the first character that is no digit. Numbers out of range end at the
    // nearer int limit, so 2147483648 gives 2147483647.
    const std::pair<const char*, int> cases[] = {
        { "", 0 }, { "x", 0 }, { "42", 42 }, { "  42x", 42 }, { "-7", -7 }, { "+7", 0 }, { "- 7", 0 },
        { "2147483647", 2147483647 }, { "2147483648", 2147483647 }, { "99999999999999999999", 2147483647 },
        { "-2147483648", std::numeric_limits<int>::min() }, { "-2147483649", std::numeric_limits<int>::min() },
        { "0004", 4 },
    };

    for (auto [text, value] : cases)
        EXPECT_EQ (readInteger (juce::String (text)), value) << text;
}

TEST (SplitKeepingEmpty, keepsEmptyPieces)
{
    EXPECT_EQ (splitKeepingEmpty ("A//B", '/').joinIntoString ("|"), "A||B");
    EXPECT_EQ (splitKeepingEmpty ("A/", '/').joinIntoString ("|"), "A|");
    // Empty text still gives one piece, itself empty.
    EXPECT_EQ (splitKeepingEmpty ("", ',').size(), 1);
}

TEST (AsciiLowerCase, changesOnlyAsciiLetters)
{
    // The two letters outside ASCII are capitals too, yet keep their bytes.
    EXPECT_EQ (asciiLowerCase (juce::String::fromUTF8 ("NAME \xc4\xb0\xc5\x9e")), juce::String::fromUTF8 ("name \xc4\xb0\xc5\x9e"));
}

} // namespace
} // namespace plexa
