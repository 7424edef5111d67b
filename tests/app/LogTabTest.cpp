/*
 * Presses the log tab's buttons, or calls the component directly, and compares the text that ends
 * up in the log editor. Button clicks are asynchronous, so a test triggers one, pumps messages
 * until an expected text shows, and then checks the whole editor. The SD tests first open the link
 * to the simulated device, whose reply travels through the link into the editor. Tests clear the
 * editor before the part they compare, or cut the text at the opening marker, so that earlier log
 * lines don't count.
 */
#include "tests/app/PlexaComponentFixture.h"

#include "tests/support/MessagePump.h"
#include "tests/support/SimulatedPorts.h"

namespace plexa::test
{
namespace
{

// The log tab with the simulated device's ports behind the component.
class LogTab : public PlexaComponentTest
{
protected:
    // Tests here build the component with this and not with make(), which would use the base
    // class's ports instead of the simulated ones.
    PlexaComponent& makeWithDevice()
    {
        component = std::make_unique<PlexaComponent> (ports);
        return *component;
    }

    SimulatedDevice& device() { return ports->getDevice(); }

    // Pick an untilText that is not in the editor yet: text left by an earlier click would end the
    // wait before this click has been handled.
    static void click (juce::Button& button, PlexaComponent& c, const juce::String& untilText)
    {
        button.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return c.logEditor.getText().contains (untilText); })) << untilText;
    }

    // Drops whatever was logged before the listing; gives an empty string when the marker is
    // missing.
    static juce::String fromSdMarker (PlexaComponent& c)
    {
        return c.logEditor.getText().fromFirstOccurrenceOf ("---- SD TANI ----\n", true, false);
    }

    // Hides the base fixture's member of the same name.
    std::shared_ptr<SimulatedPorts> ports = std::make_shared<SimulatedPorts>();
};

bool isSdRequest (const juce::MidiMessage& m)
{
    // The raw size counts the F0 and F7 framing bytes, and it is tested before the bytes are
    // indexed.
    const auto* data = m.getRawData();
    return m.isSysEx() && m.getRawDataSize() == 4 && data[1] == 0x7D && data[2] == 0x0C && data[3] == 0xF7;
}

TEST_F (LogTab, TheTimingDumpGoesBetweenMarkersAndTwiceGivesItTwice)
{
    auto& c = makeWithDevice();
    c.logEditor.clear();
    c.link.clearLog();
    c.link.logEvent ('M', 0);
    c.link.logEvent ('B', 1);
    // The expected text is taken before the first click, so the test also fails if dumping empties
    // the timing log.
    const auto block = "---- TANI ----\n" + c.link.dumpLog() + "---- /TANI ----\n";
    ASSERT_TRUE (block.contains ("VURUS 1"));

    click (c.timingDumpButton, c, "---- /TANI ----");
    c.timingDumpButton.triggerClick();
    // The closing marker is already there from the first click, so the length shows when the
    // second block has arrived.
    EXPECT_TRUE (pumpUntil ([&] { return c.logEditor.getText().length() >= 2 * block.length(); }));
    EXPECT_EQ (c.logEditor.getText(), block + block);
}

TEST_F (LogTab, ClearEmptiesTheViewAndTheTimingLogButKeepsTheMemoryAndStatus)
{
    auto& c = makeWithDevice();
    c.log ("kalir");
    c.link.logEvent ('B', 1);
    const auto status = c.statusLabel.getText();
    size_t memoryLines = 0;
    {
        const juce::ScopedLock sl (c.logLinesLock);
        memoryLines = c.logLines.size();
    }

    c.logClearButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.logEditor.isEmpty(); }));
    EXPECT_EQ (c.link.dumpLog(), juce::String());
    EXPECT_EQ (c.statusLabel.getText(), status);
    {
        const juce::ScopedLock sl (c.logLinesLock);
        // The stored lines outlive the cleared editor, and the newest one still ends with the text
        // logged above.
        EXPECT_EQ (c.logLines.size(), memoryLines);
        EXPECT_TRUE (c.logLines.back().endsWith ("] kalir"));
    }

    click (c.timingDumpButton, c, "---- /TANI ----");
    EXPECT_EQ (c.logEditor.getText(), "---- TANI ----\n---- /TANI ----\n");
}

TEST_F (LogTab, TheSdListingArrivesIndentedWithItsOwnBlanksAndIsClosedByTheEnd)
{
    device().setSdLines ({ "STYLES", "  Pop Ballad.sty", "   derin/Vals.sty" });
    auto& c = makeWithDevice();
    ASSERT_TRUE (c.link.open (device().port()));
    c.logEditor.clear();

    click (c.sdDiagButton, c, "---- /SD TANI ----");
    // Two blanks go in front of each line and its own blanks stay: two become four, three become
    // five.
    EXPECT_EQ (fromSdMarker (c),
               "---- SD TANI ----\n"
               "  STYLES\n"
               "    Pop Ballad.sty\n"
               "     derin/Vals.sty\n"
               "---- /SD TANI ----\n");

    const auto received = device().received();
    EXPECT_EQ (std::count_if (received.begin(), received.end(), [] (const auto& r) { return isSdRequest (r.message); }), 1);
}

TEST_F (LogTab, AnEmptySdLineClosesTheListingLikeTheEnd)
{
    device().setSdLines ({ "A", "", "B" });
    auto& c = makeWithDevice();
    ASSERT_TRUE (c.link.open (device().port()));
    c.logEditor.clear();

    c.sdDiagButton.triggerClick();
    // An empty text counts as the end, so a marker follows A while B is still to come. Waiting for
    // the first closing marker would stop too early.
    ASSERT_TRUE (pumpUntil ([&] { return fromSdMarker (c).endsWith ("  B\n---- /SD TANI ----\n"); })) << c.logEditor.getText();
    EXPECT_EQ (fromSdMarker (c), "---- SD TANI ----\n  A\n---- /SD TANI ----\n  B\n---- /SD TANI ----\n");
}

TEST_F (LogTab, WithoutAConnectionOnlyTheOpeningMarkerAppears)
{
    auto& c = makeWithDevice();
    c.logEditor.clear();

    click (c.sdDiagButton, c, "---- SD TANI ----");
    // Leaves time for a late closing marker or request to turn up before the exact comparison.
    pumpFor (300);
    EXPECT_EQ (c.logEditor.getText(), "---- SD TANI ----\n");
    EXPECT_TRUE (device().received().empty());
}

TEST_F (LogTab, LogLinesBetweenSdLinesKeepTheirArrivalOrder)
{
    auto& c = makeWithDevice();
    c.logEditor.clear();
    // Called on the message thread, these calls change the editor at once, so nothing is pumped
    // before the text is read.
    c.sdTextReceived ("bir");
    c.log ("araya");
    c.sdTextReceived ("iki");
    c.sdTextReceived ({});

    const auto text = c.logEditor.getText();
    EXPECT_TRUE (text.startsWith ("  bir\n["));
    EXPECT_TRUE (text.endsWith ("] araya\n  iki\n---- /SD TANI ----\n")) << text;
}

} // namespace
} // namespace plexa::test
