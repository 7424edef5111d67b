/*
 * Checks how log text travels through the component. A logged text gets a time stamp and goes to
 * three places: a bounded list in memory, the log editor and, without its stamp, the status label.
 * Plain status texts reach only the label, while errors are also logged. Texts reported from
 * another thread wait in a queue until the message loop runs, so those tests join the thread first
 * and then pump messages.
 */
#include "tests/app/PlexaComponentFixture.h"

#include "tests/support/MessagePump.h"

#include <thread>

namespace plexa::test
{
namespace
{

using PlexaComponentLog = PlexaComponentTest;

constexpr juce::uint32 textDim = 0xff94a3b8;
constexpr juce::uint32 orange = 0xfff59e0b;

// Copies the lines while holding the lock, so a test can examine the result without blocking a
// writer. Each call is a new snapshot and does not follow later log calls.
std::vector<juce::String> memoryLines (PlexaComponent& c)
{
    const juce::ScopedLock sl (c.logLinesLock);
    return { c.logLines.begin(), c.logLines.end() };
}

juce::uint32 statusColour (PlexaComponent& c)
{
    return c.statusLabel.findColour (juce::Label::textColourId).getARGB();
}

// "[" + H:MM:SS (no leading zero on the hour) + "] "; returns the rest.
juce::String textAfterTimeStamp (const juce::String& line)
{
    // Positions here count bytes, while substring at the end counts characters. The two agree
    // because everything before the cut is ASCII, even if the text after it is not.
    const std::string s = line.toStdString();
    size_t i = 0;
    auto digit = [&s] (size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
    if (s.empty() || s[i++] != '[')
        return "<no stamp>";
    const size_t hourStart = i;
    while (digit (i))
        ++i;
    const size_t hourDigits = i - hourStart;
    // A lone 0 passes as the hour, as in 0:05:07, but 09 is refused. The upper limit of the hour
    // is not checked.
    if (hourDigits == 0 || hourDigits > 2 || (hourDigits == 2 && s[hourStart] == '0'))
        return "<bad hour>";
    for (int field = 0; field < 2; ++field)
    {
        // The index can reach the string's length but not pass it, and a const std::string gives a
        // null character there, so a cut-off stamp fails cleanly. For "[9:05:07] x" the index goes
        // 2, 5, 8, and the text starts at 10.
        if (s[i] != ':' || ! digit (i + 1) || ! digit (i + 2) || s[i + 1] > '5')
            return "<bad minutes or seconds>";
        i += 3;
    }
    if (s.compare (i, 2, "] ") != 0)
        return "<no closing bracket>";
    return line.substring ((int) i + 2);
}

TEST_F (PlexaComponentLog, ALineIsStampedKeptShownAndAppended)
{
    auto& c = make();
    c.log (utf8 ("Bağlandı"));

    const auto lines = memoryLines (c);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (textAfterTimeStamp (lines[0]), utf8 ("Bağlandı"));
    EXPECT_EQ (c.logEditor.getText(), lines[0] + "\n");
    EXPECT_EQ (c.statusLabel.getText(), utf8 ("Bağlandı"));
    EXPECT_EQ (statusColour (c), textDim);
}

TEST_F (PlexaComponentLog, TheStampIsTheTimeOfDayOfTheCall)
{
    auto& c = make();
    // The clock may move to the next second during the call, so the stamp may match the time read
    // before it or after it.
    const auto before = juce::Time::getCurrentTime().toString (false, true, true, true);
    c.log ("x");
    const auto after = juce::Time::getCurrentTime().toString (false, true, true, true);
    const auto line = memoryLines (c).front();
    EXPECT_TRUE (line == "[" + before + "] x" || line == "[" + after + "] x") << line;
}

TEST_F (PlexaComponentLog, MemoryKeepsTheLastFortyLinesWhileTheTabKeepsAll)
{
    auto& c = make();
    for (int i = 1; i <= 41; ++i)
        c.log ("line " + juce::String (i));

    const auto lines = memoryLines (c);
    ASSERT_EQ (lines.size(), 40u);
    EXPECT_EQ (textAfterTimeStamp (lines.front()), "line 2");
    EXPECT_EQ (textAfterTimeStamp (lines.back()), "line 41");

    juce::StringArray shown;
    shown.addLines (c.logEditor.getText());
    shown.removeEmptyStrings();
    ASSERT_EQ (shown.size(), 41);
    EXPECT_EQ (textAfterTimeStamp (shown[0]), "line 1");
    EXPECT_EQ (textAfterTimeStamp (shown[40]), "line 41");
}

TEST_F (PlexaComponentLog, EmptyAndMultiLineTexts)
{
    auto& c = make();
    c.log ("");
    c.log ("first\nsecond");

    const auto lines = memoryLines (c);
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (textAfterTimeStamp (lines[0]), "");
    EXPECT_TRUE (lines[0].endsWith ("] "));
    EXPECT_EQ (textAfterTimeStamp (lines[1]), "first\nsecond");

    juce::StringArray shown;
    shown.addLines (c.logEditor.getText());
    shown.removeEmptyStrings (false);
    // Two calls give three rows, because the line break inside the second text splits it and its
    // second half carries no stamp.
    ASSERT_EQ (shown.size(), 3);
    EXPECT_EQ (shown[2], "second");
    EXPECT_EQ (c.statusLabel.getText(), "first\nsecond");
}

TEST_F (PlexaComponentLog, StatusTextsAndErrors)
{
    auto& c = make();

    c.setStatus ("plain", false);
    EXPECT_TRUE (memoryLines (c).empty());
    EXPECT_TRUE (c.logEditor.isEmpty());
    EXPECT_EQ (c.statusLabel.getText(), "plain");
    EXPECT_EQ (statusColour (c), textDim);

    c.setStatus (utf8 ("Port açılamadı"), true);
    ASSERT_EQ (memoryLines (c).size(), 1u);
    EXPECT_EQ (textAfterTimeStamp (memoryLines (c)[0]), utf8 ("Port açılamadı"));
    EXPECT_EQ (c.statusLabel.getText(), utf8 ("Port açılamadı"));
    EXPECT_EQ (statusColour (c), orange);

    c.log ("next");
    EXPECT_EQ (statusColour (c), textDim);

    c.setStatus ("again", true);
    c.setStatus ("calm", false);
    EXPECT_EQ (statusColour (c), textDim);
    // The three lines are the first error, "next" and "again"; "plain" and "calm" left none.
    EXPECT_EQ (memoryLines (c).size(), 3u);
}

TEST_F (PlexaComponentLog, PlayerLinesFromAnotherThreadArriveInOrder)
{
    auto& c = make();
    // Must stay at or below the 40 lines kept in memory, or the wait below could not see this
    // many.
    constexpr int count = 30;

    std::thread reporter ([&c]
    {
        for (int i = 0; i < count; ++i)
            c.arr.onStatus ("status " + juce::String (i));
    });
    // After the join all the calls have been made, yet this thread has not pumped messages, so the
    // empty check that follows does not depend on timing.
    reporter.join();

    // Nothing is touched before the message thread gets to the lines.
    EXPECT_TRUE (memoryLines (c).empty());
    ASSERT_TRUE (pumpUntil ([&c] { return memoryLines (c).size() == (size_t) count; }, 10000));

    const auto lines = memoryLines (c);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (textAfterTimeStamp (lines[(size_t) i]), "status " + juce::String (i));
    EXPECT_EQ (c.statusLabel.getText(), "status " + juce::String (count - 1));
    juce::StringArray shown;
    shown.addLines (c.logEditor.getText());
    shown.removeEmptyStrings();
    EXPECT_EQ (shown.size(), count);
}

TEST_F (PlexaComponentLog, APlayerLineStillQueuedWhenTheComponentGoesIsDropped)
{
    make();
    // The join below ends all use of the component by this thread before reset destroys it.
    std::thread reporter ([this] { component->arr.onStatus ("late"); });
    reporter.join();
    component.reset();
    pumpFor (200); // the queued call finds no component and does nothing
    SUCCEED();
}

} // namespace
} // namespace plexa::test
