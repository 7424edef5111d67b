// The player following the simulated device through the real link, its sender
// thread, the virtual ports and their input thread, checked from what the
// device received and when.

#include "tests/player/LiveRig.h"
#include "tests/player/PlayerFixture.h"
#include "tests/support/FollowChecks.h"

#include "notation/Chords.h"
#include "notation/Sections.h"
#include "player/SectionInfo.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace plexa::test
{
namespace
{
using Lines = std::vector<std::string>;

// One bar per section, a chord every two beats, in a meter of beatsInBar.
SectionRow rowOf (const char* name, std::vector<const char*> chords, int beatsInBar, bool loop)
{
    juce::StringArray tokens;
    for (int i = 0, beat = 0; beat < beatsInBar; ++i, beat += 2)
        tokens.add (juce::String (chords[(size_t) i % chords.size()]) + ":" + juce::String (std::min (2, beatsInBar - beat)));
    return { name, tokens.joinIntoString (" "), loop };
}

// Intro, MainA and MainB looped with Fill1 between them, Ending.
std::vector<SectionRow> songOf (int beatsInBar)
{
    return {
        rowOf ("Intro", { "D", "A" }, beatsInBar, false),
        rowOf ("MainA", { "C", "G", "Em" }, beatsInBar, true),
        rowOf ("Fill1", { "F", "A#" }, beatsInBar, false),
        rowOf ("MainB", { "Am", "Dm", "E7" }, beatsInBar, true),
        rowOf ("Ending", { "G", "C" }, beatsInBar, false),
    };
}

std::string nameOf (int root, int type)
{
    return chordName (root, type).toStdString();
}

void verifyChordTiming (LiveRig& rig, const std::vector<SectionRow>& rows, const std::string& run)
{
    test::verifyChordTiming (rig.beats(), rig.chords(), rows, run);
}

// One performance: play from the Intro, go round the loop region loopBacks more
// times, then clear the loop flags and leave through MainB into the Ending; or,
// briefly, stop once the Fill has armed MainB.
class Performance
{
public:
    Performance (int bpm, int beatsInBar, int loopBacks, bool brief)
        : rig (bpm, beatsInBar, 1), rows (songOf (beatsInBar)), loops (loopBacks), isBrief (brief),
          name (std::to_string (bpm) + " BPM, " + std::to_string (beatsInBar) + " beats per bar")
    {
        rig.arrange (rows);
    }

    void start() { rig.play(); }

    // Moves the performance on; true once it has stopped.
    bool poll()
    {
        if (stopped)
            return true;

        const auto [section, position] = rig.withPlayer ([] (auto& p) { return std::make_pair (p.arrIdx, p.followPos); });

        if (isBrief)
        {
            if (section == 2 && position >= 1)
                stop();
            return stopped;
        }

        if (! loopsCleared && section == 1 && rig.statusCount ("Döngü başa: [MainA]") >= loops)
        {
            rig.withPlayer ([] (auto& p) {
                p.toggleLoop (1);
                p.toggleLoop (3);
                return 0;
            });
            loopsCleared = true;
        }

        if (loopsCleared && section == 4 && position >= 1)
            stop();
        return stopped;
    }

    void verify()
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (stopped);
        verifyChordTiming (rig, rows, name);

        Lines commands { "section Intro mode 1", "section MainA mode 2" };
        for (int pass = 0; pass <= (isBrief ? 0 : loops); ++pass)
        {
            // The Fill's target before the Fill, each section once per visit.
            for (const auto* line : { "fill 1 -> MainB", "section Fill1 mode 0", "section MainB mode 2" })
                commands.push_back (line);
            if (! isBrief)
                commands.push_back (pass < loops ? "section MainA mode 0" : "section Ending mode 0");
        }
        if (! isBrief)
            commands.push_back ("section MainA mode 2"); // the follow goes on after the Ending
        EXPECT_EQ (rig.sectionCommands(), commands);

        if (! isBrief)
            EXPECT_EQ (rig.statusCount ("Döngü başa: [MainA]"), loops);
        EXPECT_EQ (rig.withPlayer ([] (auto& p) { return p.resyncCount; }), 0);
    }

private:
    void stop()
    {
        rig.stop();
        stopped = true;
    }

    LiveRig rig;
    std::vector<SectionRow> rows;
    int loops;
    bool isBrief;
    std::string name;
    bool loopsCleared = false;
    bool stopped = false;
};

void perform (std::vector<std::unique_ptr<Performance>>& performances, int timeoutMs)
{
    for (auto& p : performances)
        p->start();

    const auto allStopped = [&] {
        bool all = true;
        for (auto& p : performances)
            all = p->poll() && all;
        return all;
    };
    EXPECT_TRUE (pumpUntil (allStopped, timeoutMs));

    for (auto& p : performances)
        p->verify();
}

// The slow tempos run briefly beside the fast one; meters one after the other,
// since beats per bar is one setting for the whole program.
TEST (EndToEnd, FollowsFourFourAtSixtyOneTwentyAndTwoFortyBpm)
{
    const ScopedBeatsPerBar meter (4);
    std::vector<std::unique_ptr<Performance>> performances;
    performances.push_back (std::make_unique<Performance> (240, 4, 2, false));
    performances.push_back (std::make_unique<Performance> (120, 4, 0, false));
    performances.push_back (std::make_unique<Performance> (60, 4, 0, true));
    perform (performances, 60000);
}

TEST (EndToEnd, FollowsThreeFourAtTwoFortyBpm)
{
    const ScopedBeatsPerBar meter (3);
    std::vector<std::unique_ptr<Performance>> performances;
    performances.push_back (std::make_unique<Performance> (240, 3, 2, false));
    perform (performances, 60000);
}

TEST (EndToEnd, FollowsSixEightAtTwoFortyBpm)
{
    const ScopedBeatsPerBar meter (6);
    std::vector<std::unique_ptr<Performance>> performances;
    performances.push_back (std::make_unique<Performance> (240, 6, 1, false));
    perform (performances, 60000);
}

TEST (EndToEnd, DeviceSectionChangeNotArmedByThePlayerResynchronisesTheFollow)
{
    const ScopedBeatsPerBar meter (4);
    LiveRig rig (240, 4, 1);
    const std::vector<SectionRow> rows {
        { "MainA", "C:2 G:2", false },
        { "MainB", "Am:2 F:2", false },
        { "MainC", "D:2 E:2", false },
    };
    rig.arrange (rows);
    rig.play();
    ASSERT_TRUE (pumpUntil ([&] { return rig.beats().size() >= 3; }, 10000));

    // As if the user pressed the device's own MainC button: it changes at once.
    rig.link.sendSection (SectionKind::Main, 2, 1);
    ASSERT_TRUE (pumpUntil ([&] { return rig.withPlayer ([] (auto& p) { return p.arrIdx == 2 && p.followPos >= 1; }); }, 10000));
    ASSERT_TRUE (pumpUntil ([&] { return rig.withPlayer ([] (auto& p) { return p.arrIdx == 0 && p.followPos >= 1; }); }, 10000));
    rig.stop();

    const auto statuses = rig.statuses();
    EXPECT_EQ (std::count (statuses.begin(), statuses.end(), "Cihaz bölümü: MainC"), 1);
    EXPECT_EQ (rig.withPlayer ([] (auto& p) { return p.resyncCount; }), 1);
    verifyChordTiming (rig, rows, "re-synchronised");
}

TEST (EndToEnd, PedalFromTheDeviceStepsThroughEveryChordForwardAndBack)
{
    LiveRig rig (120, 4, 1);
    rig.arrange ({ { "Intro", "D", false }, { "MainA", "C G Am F", false }, { "Ending", "E", false } });
    rig.withPlayer ([] (auto& p) {
        p.follow = true;
        p.pedalMode = true;
        p.resetFollow();
        return 0;
    });

    const auto press = [&] (int value, int times) {
        for (int i = 0; i < times; ++i)
            rig.device.sendMessage (juce::MidiMessage::controllerEvent (1, 123, value));
    };
    press (1, 10); // the Intro's chord counts as played: MainA's four, the Ending's, round again from MainA
    press (2, 6);  // every chord back to the Intro's, and no further
    ASSERT_TRUE (rig.device.waitForReceived ([] (const std::vector<SimulatedDevice::Received>& received) {
        return std::count_if (received.begin(), received.end(), [] (const SimulatedDevice::Received& r) {
                   return r.message.isController() && r.message.getControllerNumber() == 114;
               }) >= 16;
    }, 10000));

    Lines sounded;
    for (const auto& c : rig.chords())
    {
        EXPECT_TRUE (c.now);
        sounded.push_back (nameOf (c.root, c.type));
    }
    EXPECT_EQ (sounded, (Lines { "C", "G", "Am", "F", "E", "C", "G", "Am", "F", "E", "F", "Am", "G", "C", "D", "D" }));
    EXPECT_EQ (rig.sectionCommands(), (Lines { "section MainA mode 0", "section Ending mode 0", "section MainA mode 0",
                                               "section Ending mode 0", "section MainA mode 0", "section Intro mode 0" }));
    const auto statuses = rig.statuses();
    ASSERT_EQ (statuses.size(), 16u);
    EXPECT_EQ (statuses.front(), "Pedal ileri: [MainA] ölçü 1 C");
    EXPECT_EQ (statuses[5], "Pedal ileri: [MainA] ölçü 1 C");
    EXPECT_EQ (statuses.back(), "Pedal geri: [Intro] ölçü 1 D");
}

} // namespace
} // namespace plexa::test
