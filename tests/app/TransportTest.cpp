// The transport bar, the section buttons and the chord panel, clicked as a
// user clicks them, checked on the player, the device and the log.

#include "tests/app/WindowTestSupport.h"

#include "device/Protocol.h"
#include "notation/Chords.h"

namespace plexa::test
{
namespace
{

using Refresh = PlexaComponentTest;

// The last section command (07) the device received: kind, variation, mode.
std::vector<int> lastSectionCommand (const SimulatedDevice& device)
{
    // Stays empty until a section command arrives, so it cannot equal a row of three numbers too
    // early.
    std::vector<int> last;
    for (const auto& r : device.received())
        if (r.message.isSysEx() && r.message.getSysExDataSize() >= 5 && r.message.getSysExData()[1] == protocol::cmdSection)
            last = { r.message.getSysExData()[2], r.message.getSysExData()[3], r.message.getSysExData()[4] };
    // Later matches overwrite earlier ones, so the newest command wins.
    return last;
}

// Polls the device's getters (they lock what waitForReceived holds).
template <typename Condition>
bool deviceShows (SimulatedDevice&, Condition condition)
{
    return pumpUntil (condition);
}

// Hands each test a window already linked to its simulated device, with the replies to the
// connection processed, so that log lines from connecting don't mix with those of the test.
class Connected : public WindowWithDevice
{
protected:
    PlexaComponent& connected()
    {
        // With a style, so that no time-out warning comes in the middle of a test.
        auto& c = makeWithDevice();
        device->setStyles ({ { 1, "Pop" } });
        connectToDevice (c);
        // The texts are joined because StringArray::contains compares whole entries, while only a
        // part of the status line is known here. A time-out is recorded but doesn't end the test,
        // as ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE (pumpUntil ([&c] { return ! c.styles.empty() && logTexts (c).joinIntoString ("|").contains ("Durum: "); }));
        return c;
    }
};

using TransportBar = Connected;
using Sections = Connected;
using Chords = Connected;

//==============================================================================
TEST_F (TransportBar, PlayAndStopDriveTheDeviceAndTheButtonWithTheStartLineOnlyWhenFollowing)
{
    auto& c = connected();
    {
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections = { { "Intro", "D:4", false }, { "MainA", "C:4", true } };
        // The stored start is section 1 and the cursor set further down is in section 0, so the
        // logged name shows which of the two play used.
        c.arr.startIdx = 1;
    }

    // Live follow off: the device plays, but no start line.
    click (c.playButton);
    ASSERT_TRUE (deviceShows (*device, [this] { return device->isPlaying(); }));
    EXPECT_EQ (c.playButton.getButtonText(), utf8 ("▶ Çalıyor"));
    EXPECT_TRUE (c.playButton.getToggleState());
    EXPECT_FALSE (logTexts (c).joinIntoString ("\n").contains (utf8 ("Başlangıç")));

    click (c.stopButton);
    ASSERT_TRUE (deviceShows (*device, [this] { return ! device->isPlaying(); }));
    EXPECT_EQ (c.playButton.getButtonText(), utf8 ("▶ Çal"));
    EXPECT_EQ (c.barLabel.getText(), utf8 ("—"));
    EXPECT_EQ (c.beatDots.current, -1);
    ASSERT_TRUE (pumpUntil ([&c] { return lastLogText (c) == "Dur"; }));

    // Live follow on: play starts at the stored start section and names it.
    click (c.followToggle);
    click (c.playButton);
    // This compares the whole entry, so the section name must match exactly.
    EXPECT_TRUE (logTexts (c).contains (utf8 ("Başlangıç: [MainA]")));
    click (c.stopButton);

    // With a cursor on the timeline, play starts in the cursor's section.
    c.refreshTimeline();
    c.timeline.cursor = { 0, 2 };
    click (c.playButton);
    EXPECT_TRUE (logTexts (c).contains (utf8 ("Başlangıç: [Intro]")));
    {
        const juce::ScopedLock sl (c.arr.lock);
        // Play has moved the stored start from 1 to the cursor's section, not just used the cursor
        // for this one run.
        EXPECT_EQ (c.arr.startIdx, 0);
        EXPECT_EQ (c.arr.arrIdx, 0);
    }
    click (c.stopButton);

    // An empty arrangement names nothing.
    {
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections.clear();
    }
    // Start lines from the earlier plays are still in the log, so only entries from this index on
    // are checked.
    const auto before = logTexts (c).size();
    click (c.playButton);
    for (int i = before; i < logTexts (c).size(); ++i)
        EXPECT_FALSE (logTexts (c)[i].startsWith (utf8 ("Başlangıç")));
    click (c.stopButton);
}

TEST_F (TransportBar, TheTempoSliderShowsAndSendsItsValue)
{
    auto& c = connected();
    // The synchronous notification runs the slider's callback before setValue returns, so the
    // label and the player can be checked at once; the device is polled.
    c.tempoSlider.setValue (153.0, juce::sendNotificationSync);
    EXPECT_EQ (c.tempoLabel.getText(), "153 BPM");
    {
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_EQ (c.arr.tempo, 153);
    }
    EXPECT_TRUE (deviceShows (*device, [this] { return device->getTempo() == 153; }));
}

TEST_F (TransportBar, TheTogglesSetFollowAndPedalModeAndResetTheFollow)
{
    auto& c = make();
    {
        const juce::ScopedLock sl (c.arr.lock);
        // Any value other than -1 will do; it makes the reset by the toggle visible.
        c.arr.followPos = 5;
    }
    click (c.followToggle);
    {
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_TRUE (c.arr.follow);
        EXPECT_EQ (c.arr.followPos, -1);
    }
    EXPECT_EQ (lastLogText (c), utf8 ("Canlı takip açık"));
    click (c.followToggle);
    EXPECT_EQ (lastLogText (c), utf8 ("Canlı takip kapalı"));

    click (c.pedalToggle);
    EXPECT_TRUE (c.arr.pedalMode);
    EXPECT_EQ (lastLogText (c), utf8 ("Pedal modu açık — cihazdaki Song Next/Prev pedalı dizilimi ilerletir"));
    click (c.pedalToggle);
    EXPECT_FALSE (c.arr.pedalMode);
    EXPECT_EQ (lastLogText (c), utf8 ("Pedal modu kapalı"));
}

TEST_F (TransportBar, TheAlignmentSliderSetsThePlayerAndTheSettingAndLogsTheSignedOffset)
{
    auto& c = make();
    // The slider notifies only when its value changes, so 0 comes after 3: on a slider already at
    // 0 it would log nothing.
    const std::pair<int, const char*> rows[] = { { 3, "Hizalama: +3 vuruş" }, { 0, "Hizalama: 0 vuruş" },
                                                 { -8, "Hizalama: -8 vuruş" } };
    for (const auto& [offset, line] : rows)
    {
        SCOPED_TRACE (offset);
        {
            const juce::ScopedLock sl (c.arr.lock);
            // Filled again for each row, so that every change of the slider has to clear it.
            c.arr.lastKey = "0:0";
        }
        c.alignSlider.setValue (offset, juce::sendNotificationSync);
        EXPECT_EQ (lastLogText (c), utf8 (line));
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_EQ (c.arr.followOffset, offset);
        EXPECT_TRUE (c.arr.lastKey.isEmpty()) << "the next followed beat sends its chord again";
        // The fallback 99 is none of the tested offsets, so a setting that was not stored fails
        // even in the row for 0.
        EXPECT_EQ (c.properties.getUserSettings()->getIntValue ("followOffset", 99), offset);
    }
}

//==============================================================================
TEST_F (Sections, AButtonSwitchesTheDeviceAtTheBarEndOrAtOnceWithShift)
{
    auto& c = connected();
    struct Row
    {
        size_t button;
        bool shift;
        std::vector<int> command; // kind, variation, mode
        const char* line;
    };
    // Buttons run through the kinds in order and variations count from 0: Main starts at button 3,
    // so button 4 is variation 1, and Fill starts at 7, so button 11 is variation 4. Shift turns
    // the mode from 0 to 1.
    const Row rows[] = {
        { 4, false, { 1, 1, 0 }, "Bölüm: Main B" },
        { 11, true, { 2, 4, 1 }, "Bölüm: Fill 5 (hemen)" },
        { 14, false, { 3, 2, 0 }, "Bölüm: End 3" },
        { 0, true, { 0, 0, 1 }, "Bölüm: Intro 1 (hemen)" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.line);
        auto& button = *c.sectionButtons[row.button];
        if (row.shift)
            clickHolding (button, juce::ModifierKeys::shiftModifier);
        else
            click (button);

        EXPECT_EQ (lastLogText (c), utf8 (row.line));
        // Each row's command differs from the one before it, so a command left from the previous
        // row can't satisfy the wait.
        EXPECT_TRUE (deviceShows (*device, [&] { return lastSectionCommand (*device) == row.command; }));
        // Checks every button, so the one lit by the previous row must have gone out.
        for (size_t i = 0; i < c.sectionButtons.size(); ++i)
            EXPECT_EQ (c.sectionButtons[i]->getToggleState(), i == row.button) << i;
        EXPECT_EQ (c.sectionButtons[row.button]->findColour (juce::TextButton::textColourOnId), palette::green);
    }
}

//==============================================================================
TEST_F (Chords, RootAndTypeButtonsSendTheChordWithTheOtherHalfKept)
{
    auto& c = connected();
    struct Row
    {
        bool root; // else a type button
        size_t index;
        int sentRoot, sentType;
        const char* line;
    };
    // Button 10 is aug (code 3), button 3 is m7 (code 8): the buttons' order is not the codes'.
    const Row rows[] = { { false, 10, 0, 3, "Akor: Caug" }, { true, 2, 2, 3, "Akor: Daug" },
                         { false, 3, 2, 8, "Akor: Dm7" }, { true, 11, 11, 8, "Akor: Bm7" } };
    // The rows build on each other and must keep their order: aug on the initial root 0 gives
    // Caug, root 2 keeps aug for Daug, m7 keeps the D, and root 11 keeps m7 for Bm7.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.line);
        click (row.root ? *c.rootButtons[row.index] : *c.typeButtons[row.index]);
        EXPECT_EQ (lastLogText (c), utf8 (row.line));
        EXPECT_TRUE (deviceShows (*device, [&] { return device->getChordRoot() == row.sentRoot && device->getChordType() == row.sentType; }));
        for (size_t i = 0; i < c.rootButtons.size(); ++i)
            EXPECT_EQ (c.rootButtons[i]->getToggleState(), (int) i == row.sentRoot);
        // Type buttons follow the order of chordTypes, so the code is looked up there and not
        // taken from the button's index.
        for (size_t j = 0; j < c.typeButtons.size(); ++j)
            EXPECT_EQ (c.typeButtons[j]->getToggleState(), chordTypes[j].type == row.sentType);
        EXPECT_EQ (c.chordNameLabel.getText(), chordName (row.sentRoot, row.sentType));
        EXPECT_EQ (c.selectedChordLabel.getText(), chordName (row.sentRoot, row.sentType));
    }
}

TEST_F (Chords, ResetAndTheSongStepButtonsReachTheDeviceAndLeaveTheChordButtons)
{
    auto& c = connected();
    click (*c.rootButtons[4]);
    // Root 4 has to reach the device first, or the reset below would not be seen to replace
    // anything.
    ASSERT_TRUE (deviceShows (*device, [this] { return device->getChordRoot() == 4; }));

    click (c.chordResetButton);
    EXPECT_EQ (lastLogText (c), utf8 ("Akor sıfırlandı"));
    EXPECT_TRUE (deviceShows (*device, [this] { return device->getChordRoot() == protocol::chordResetRoot; }));
    // Reset clears the chord on the device only; the window goes on showing E.
    EXPECT_TRUE (c.rootButtons[4]->getToggleState());
    EXPECT_EQ (c.chordNameLabel.getText(), "E");

    click (c.songPrevButton);
    EXPECT_EQ (lastLogText (c), utf8 ("Cihaz şarkısı: önceki akor"));
    EXPECT_TRUE (deviceShows (*device, [this] { return device->getSongSteps() == -1; }));
    click (c.songNextButton);
    click (c.songNextButton);
    EXPECT_EQ (lastLogText (c), utf8 ("Cihaz şarkısı: sonraki akor"));
    // The device adds up the steps: -1 from the previous button, then two steps forward, gives 1.
    EXPECT_TRUE (deviceShows (*device, [this] { return device->getSongSteps() == 1; }));
}

// Sum of the red, green and blue differences, from 0 for equal colours to 765 for black against
// white; alpha is not counted.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

//==============================================================================
TEST (BeatDots, TheLitDotIsRedOnTheDownbeatGreenOtherwiseAndNoneOutsideZeroToThree)
{
    PlexaComponent::BeatDots dots;
    dots.setSize (120, 30);
    // Runs one step past each end: -1 and 4 match no dot, so all four must then be unlit.
    for (int beat = -1; beat <= 4; ++beat)
    {
        SCOPED_TRACE (beat);
        dots.current = beat;
        const auto image = dots.createComponentSnapshot (dots.getLocalBounds(), false);
        for (int i = 0; i < 4; ++i)
        {
            // Each dot has a 30 pixel slot of the 120 pixel width, which puts the centres at x =
            // 11, 41, 71 and 101, halfway down the height of 30.
            const auto centre = image.getPixelAt (30 * i + 11, 15);
            const auto expected = i != beat ? palette::bg : (i == 0 ? palette::red : palette::green);
            EXPECT_EQ (centre, expected) << "dot " << i;
            // The edge of a drawn circle is blended with what lies around it, so the pixel only
            // has to be nearer to the border colour than to the background.
            if (i != beat)
                EXPECT_LT (distance (image.getPixelAt (30 * i + 11, 4), palette::border),
                           distance (image.getPixelAt (30 * i + 11, 4), palette::bg)) << "outline of dot " << i;
        }
        EXPECT_EQ (image.getPixelAt (25, 15).getAlpha(), 0) << "nothing between the dots";
    }
}

TEST_F (Refresh, OneRefreshShowsBarBeatSyncAndPlayingAfterABurstOfChanges)
{
    auto& c = make();
    EXPECT_EQ (c.barLabel.getText(), utf8 ("—"));
    EXPECT_EQ (c.syncLabel.getText(), "senkron bekleniyor");

    {
        const juce::ScopedLock sl (c.arr.lock);
        // The player counts bars from 0, so this bar is shown as 1.
        c.arr.syncBar = 0;
        c.arr.syncBeat = 2;
        c.arr.playing = true;
        c.arr.activeKind = SectionKind::Fill;
        c.arr.activeVariation = 1;
    }
    for (int i = 0; i < 50; ++i)
        c.arr.onChanged();
    // Whatever the burst posted is in the queue ahead of runPosted's own marker, so it has run
    // when this returns.
    runPosted();

    EXPECT_EQ (c.barLabel.getText(), "1");
    EXPECT_EQ (c.beatDots.current, 2);
    EXPECT_EQ (c.syncLabel.getText(), "senkron aktif");
    EXPECT_TRUE (c.playButton.getToggleState());
    // Fill buttons start at 7, so variation 1 is button 8.
    EXPECT_TRUE (c.sectionButtons[8]->getToggleState());

    // Stopped: the bar shows a dash again, the sync label stays.
    c.arr.setPlaying (false);
    // The test doesn't call onChanged here, so setPlaying has to bring about the refresh itself.
    runPosted();
    EXPECT_EQ (c.barLabel.getText(), utf8 ("—"));
    EXPECT_EQ (c.beatDots.current, -1);
    EXPECT_EQ (c.syncLabel.getText(), "senkron aktif");
    EXPECT_FALSE (c.playButton.getToggleState());
}

} // namespace
} // namespace plexa::test
