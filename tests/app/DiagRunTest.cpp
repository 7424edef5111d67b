/*
 * Checks the diagnostic run, from choosing a port to the text it leaves in the output file. Port
 * choice, play time and dump text are tested as plain functions, and the file write is tested by
 * itself on paths it must refuse. The remaining tests call runDiag on a component whose port list
 * they set by hand. With an empty list the answer is written before the call returns. With a port
 * the run goes on in timed steps, so those tests pump messages until its effects show.
 */
#include "app/DiagRun.h"
#include "notation/files/CheckedWrite.h"

#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SimulatedPorts.h"

#include <limits>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plexa::test
{
namespace
{

// The identifier is made from the name and adds neither of the searched words, so it can't cause a
// match by itself.
juce::MidiDeviceInfo port (const char* name)
{
    return { name, juce::String (name) + "-id" };
}

TEST (DiagPortChoice, TakesTheFirstPortNamingTheMakerOrTheDeviceInAnyCase)
{
    struct Row
    {
        std::vector<const char*> names;
        int expected;
    };
    // List order decides, not which of the two words matches: the pair of arranger ports gives 0
    // both ways round. A word may sit inside a longer one, as in "myZVKdevice", but must not be
    // broken by spaces.
    const Row rows[] = {
        { {}, -1 },
        { { "Midi Through", "USB Keyboard" }, -1 },
        { { "velkoran midi 1" }, 0 },
        { { "Midi Through", "VELKORAN Arranger" }, 1 },
        { { "zvk port" }, 0 },
        { { "Zvk Arranger", "Velkoran Arranger" }, 0 },
        { { "Velkoran Arranger", "Zvk Arranger" }, 0 },
        { { "Other", "myZVKdevice", "Velkoran" }, 1 },
        { { "Velko ran", "Z v k" }, -1 },
    };
    for (const auto& row : rows)
    {
        juce::Array<juce::MidiDeviceInfo> outputs;
        for (const auto* name : row.names)
            outputs.add (port (name));
        EXPECT_EQ (chooseDiagPort (outputs), row.expected) << (row.names.empty() ? "none" : row.names.front());
    }
}

TEST (DiagPlayTime, PlaysAtLeastThreeSecondsAndNeverOverflows)
{
    // Seconds below 3, negative ones included, are raised to 3. The largest int gives
    // 2147483647000 ms, which needs 64 bits; in 32 bits the product would wrap to -1000.
    const std::pair<int, juce::int64> rows[] = {
        { 1, 3000 }, { 2, 3000 }, { 3, 3000 }, { 20, 20000 }, { 14, 14000 },
        { std::numeric_limits<int>::max(), (juce::int64) std::numeric_limits<int>::max() * 1000 },
        { std::numeric_limits<int>::min(), 3000 },
    };
    for (const auto& [seconds, expected] : rows)
        EXPECT_EQ (diagPlayTimeMs (seconds), expected) << seconds;
}

TEST (DiagDumpText, TempoLogLinesEmptyLineThenTheTimingLogUnchanged)
{
    EXPECT_EQ (diagDumpText (120, {}, {}), "bpm=120\n\n");
    // The timing log brings its own line end and gets no other. With no log lines and no timing
    // log, just the tempo line and the empty line remain, as in the case above.
    EXPECT_EQ (diagDumpText (95, { "[9:01:02] a", "[9:01:03] b" }, "   0.0  VURUS 1\n"),
               "bpm=95\n[9:01:02] a\n[9:01:03] b\n\n   0.0  VURUS 1\n");
    EXPECT_EQ (diagNoPortText(), "Velkoran MIDI portu yok\r\n");
}

// The dump goes through the song files' checked write: what a run's output path may be.
class DumpWrite : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;
        // Takes files and folders alike, so a temporary file left by a refused write would show up
        // in the names.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // Directory iteration has no fixed order; sorting makes the list comparable.
        names.sort (false);
        return names;
    }

    juce::File folder = juce::File::createTempFile ("dump-write");
};

TEST_F (DumpWrite, AnOutputPathThatIsAFolderOrInAMissingFolderIsRefusedAndLeftAlone)
{
    const auto emptyFolder = folder.getChildFile ("empty");
    const auto fullFolder = folder.getChildFile ("full");
    ASSERT_TRUE (emptyFolder.createDirectory());
    ASSERT_TRUE (fullFolder.createDirectory());
    ASSERT_TRUE (fullFolder.getChildFile ("keep.txt").replaceWithText ("keep"));

    EXPECT_FALSE (writeFileChecked (folder.getChildFile ("missing/out.txt"), diagNoPortText()));
    // An empty folder is a case of its own: unlike a full one, it could be deleted and replaced by
    // a file without an error.
    EXPECT_FALSE (writeFileChecked (emptyFolder, diagNoPortText()));
    EXPECT_FALSE (writeFileChecked (fullFolder, diagNoPortText()));

    EXPECT_TRUE (emptyFolder.isDirectory());
    EXPECT_EQ (fullFolder.getChildFile ("keep.txt").loadFileAsString(), "keep");
    // Also shows that the folder "missing" was not created for the first write.
    EXPECT_EQ (namesInFolder(), juce::StringArray ("empty", "full"));
}

// The run inside this process: no application object, so the quit requests go nowhere.
class DiagRun : public PlexaComponentTest
{
protected:
    void SetUp() override
    {
        PlexaComponentTest::SetUp();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        PlexaComponentTest::TearDown();
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::createTempFile ("diag-run");
    // Declared after folder, since members are initialised in that order and this one is built
    // from it.
    juce::File out = folder.getChildFile ("out.txt");
};

TEST_F (DiagRun, WithoutADevicePortTheOutputGetsTheOneLineAnswerAtOnce)
{
    // Longer than the answer, so overwriting without truncating would leave a visible tail.
    ASSERT_TRUE (out.replaceWithText ("an earlier, longer dump\nbpm=120\n"));
    auto& c = make();
    // Makes the run find no port, whatever make() listed.
    c.ports.clear();

    c.runDiag (folder.getChildFile ("song.zsng"), out, 5);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (out.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "Velkoran MIDI portu yok\r\n");
    EXPECT_EQ (c.hangWatch.reportFile, folder.getChildFile ("hang_report.txt"));
    EXPECT_FALSE (c.link.output != nullptr);
}

TEST_F (DiagRun, AnOutputThatIsNoRegularFileIsNeitherWrittenNorRemoved)
{
    auto& c = make();
    c.ports.clear();

    const auto fifo = folder.getChildFile ("fifo.txt");
    // A plain open for writing blocks on a FIFO until someone reads from it, and nobody does here:
    // a run that tried it would hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    std::vector<juce::File> outputs { fifo };
    if (::geteuid() == 0) // only root makes device nodes
    {
        const auto device = folder.getChildFile ("null.txt"); // as /dev/null
        ASSERT_EQ (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)), 0);
        outputs.push_back (device);
    }

    for (const auto& output : outputs)
    {
        SCOPED_TRACE (output.getFileName());
        struct stat before, after;
        // lstat looks at the entry itself and doesn't follow links.
        ASSERT_EQ (::lstat (output.getFullPathName().toRawUTF8(), &before), 0);
        c.runDiag (folder.getChildFile ("song.zsng"), output, 5);
        ASSERT_EQ (::lstat (output.getFullPathName().toRawUTF8(), &after), 0) << "removed";
        // The mode holds the file type as well as the permissions, so a regular file put in its
        // place would be noticed.
        EXPECT_EQ (after.st_mode, before.st_mode);
        EXPECT_EQ (after.st_rdev, before.st_rdev);
    }
}

TEST_F (DiagRun, PlaysAtLeastThreeSecondsThenDumpsBesideItsHangReportFile)
{
    auto ports = std::make_shared<SimulatedPorts>();
    // Built directly so that the test can hand in the simulated ports; the fixture still owns the
    // component.
    component = std::make_unique<PlexaComponent> (ports);
    auto& c = *component;
    c.ports = ports->getOutputDevices();
    ASSERT_TRUE (out.replaceWithText ("an earlier dump"));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The song file doesn't exist, yet the run has to play and dump. The 1 s asked for is below
    // the minimum of 3 s.
    c.runDiag (folder.getChildFile ("missing.zsng"), out, 1);
    EXPECT_EQ (c.hangWatch.reportFile, folder.getChildFile ("hang_report.txt"));

    ASSERT_TRUE (pumpUntil ([&] { return out.loadFileAsString().startsWith ("bpm="); }, 30000));
    // 1200 + 400 + 3000 ms; timers may fire a few ms early, a busy machine only makes it later.
    // A play of the 1 s asked for would end before 2700 ms.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 4500.0);
    EXPECT_TRUE (c.followToggle.getToggleState());
    {
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_TRUE (c.arr.follow);
        EXPECT_FALSE (c.arr.playing);
    }

    // Status lines posted by the stop may come after the dump: its lines are the first ones kept.
    std::deque<juce::String> lines;
    {
        // Copied under the lock, since lines may still be added while the dump is compared.
        const juce::ScopedLock sl (c.logLinesLock);
        lines = c.logLines;
    }
    const auto text = out.loadFileAsString();
    juce::StringArray dumpLines;
    dumpLines.addTokens (text, "\n", {});
    ASSERT_GE (dumpLines.size(), 3);
    EXPECT_EQ (dumpLines[0], "bpm=" + juce::String (c.arr.tempo));
    // The first empty line ends the log part and starts the timing log.
    const int separator = dumpLines.indexOf ({});
    ASSERT_GT (separator, 0);
    ASSERT_LE ((size_t) separator - 1, lines.size());
    for (int i = 1; i < separator; ++i)
        EXPECT_EQ (dumpLines[i], lines[(size_t) i - 1]);
    EXPECT_FALSE (text.contains ("\r"));
    // The run only names the report file; without a hang it is not created.
    EXPECT_FALSE (folder.getChildFile ("hang_report.txt").exists());
}

TEST_F (DiagRun, TheLargestSecondsPlayOnInsteadOfStoppingAtOnce)
{
    auto ports = std::make_shared<SimulatedPorts>();
    component = std::make_unique<PlexaComponent> (ports);
    auto& c = *component;
    c.ports = ports->getOutputDevices();

    c.runDiag (folder.getChildFile ("missing.zsng"), out, std::numeric_limits<int>::max());
    ASSERT_TRUE (pumpUntil ([&] { return c.followToggle.getToggleState(); }, 10000));
    // Longer than the 3 s minimum. A play time that had overflowed to a negative value, or been
    // cut to the minimum, would have produced the dump by now.
    pumpFor (5000);
    EXPECT_FALSE (out.exists());

    // The pending steps must find the component gone and do nothing.
    component.reset();
    // Gives steps that are already due the chance to run without their component.
    pumpFor (200);
}

TEST_F (DiagRun, AFolderGivenAsOutputStaysAsItWas)
{
    auto ports = std::make_shared<SimulatedPorts>();
    component = std::make_unique<PlexaComponent> (ports);
    auto& c = *component;
    c.ports = ports->getOutputDevices();

    // A folder as output: the dump cannot replace it, and the folder stays.
    const auto outFolder = folder.getChildFile ("out-folder");
    ASSERT_TRUE (outFolder.createDirectory());
    c.runDiag (folder.getChildFile ("missing.zsng"), outFolder, 1);
    ASSERT_TRUE (pumpUntil ([&] { return ! c.arr.playing && c.followToggle.getToggleState(); }, 10000));
    // Outlasts the 1200 + 400 + 3000 ms of the whole run, so the attempt to write the dump falls
    // within this wait.
    pumpFor (5500);
    EXPECT_TRUE (outFolder.isDirectory());
}

} // namespace
} // namespace plexa::test
