// The connection row and the style list, driven through their buttons and the
// list's rows, against the simulated device.

#include "tests/app/WindowTestSupport.h"

#include "app/views/ConnectionRules.h"
#include "device/Protocol.h"

namespace plexa::test
{
namespace
{

using Connection = WindowWithDevice;
using StyleList = WindowWithDevice;
using DeviceStateReport = WindowWithDevice;

// The tests expect this as the first SysEx command the device receives after a connect.
constexpr int helloCommand = protocol::cmdSession;

// Goes through a properties file of its own, so it takes effect for a component built afterwards.
// The ASSERT ends just this helper, not the test that called it.
void storeSavedPort (const juce::String& name)
{
    juce::PropertiesFile file (componentSettingsOptions());
    file.setValue ("midiPort", name);
    // Saving here rather than in the destructor turns a failed write into a test failure.
    ASSERT_TRUE (file.save());
}

// Sends a mouse press and release to the row component of the list, as a click does.
void clickRow (juce::ListBox& list, int row)
{
    // The rows are children of the viewport's content, so positions below count from the top of
    // the whole list, not of the visible part. The row has to be in view, because a ListBox keeps
    // components for about as many rows as it shows.
    auto* content = list.getViewport()->getViewedComponent();
    ASSERT_NE (content, nullptr);
    // Probes the middle of the row: with a row height of 28, row 1 is looked up at y = 28 + 14 =
    // 42.
    auto* rowComponent = content->getComponentAt (content->getWidth() / 2, row * list.getRowHeight() + list.getRowHeight() / 2);
    ASSERT_NE (rowComponent, nullptr);
    const auto centre = rowComponent->getLocalBounds().getCentre().toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    // Press and release share one position and one time, with a click count of 1 and no drag, so
    // the row takes them for a plain click.
    const juce::MouseEvent down (source, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, rowComponent, rowComponent, time, centre, time, 1, false);
    const juce::MouseEvent up (source, centre, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, rowComponent,
                               rowComponent, time, centre, time, 1, false);
    // Both halves are needed: a ListBox row that is already selected acts on the release instead
    // of the press.
    rowComponent->mouseDown (down);
    rowComponent->mouseUp (up);
}

// Holds only while the error is also the newest log line. A device answer logged after it makes
// this false, so pending answers have to be handled before the failing action.
bool isError (PlexaComponent& c, const juce::String& text)
{
    return c.statusLabel.getText() == text && c.statusLabel.findColour (juce::Label::textColourId) == palette::orange
           && lastLogText (c) == text;
}

//==============================================================================
TEST (PortPreselection, SavedNameExactlyElseTheFirstPortWithEitherWord)
{
    struct Row
    {
        const char* names; // separated by '|'
        const char* saved;
        // Zero-based index into the names, -1 when no port is chosen. The port box uses ids one
        // higher.
        int expected;
    };
    // In the row with "studio out" no port has either word, so -1 proves that the saved name is
    // compared with its case. In the row before it, "zvk port" misses "Zvk Port" for the same
    // reason, but the word search still finds index 1.
    const Row rows[] = {
        { "Midi Through|USB zvk-7|Velkoran Zvk", "", 1 },               // the first with a word, not the one with both
        { "Midi Through|VELKORAN Pro", "", 1 },                         // any case
        { "Velkoran A|Studio Out|Velkoran B", "Studio Out", 1 },        // the saved name wins
        { "Velkoran A|Velkoran B", "Velkoran B", 1 },
        { "Midi Through|Zvk Port", "zvk port", 1 },                      // case differs: the words decide
        { "Midi Through|Studio Out", "studio out", -1 },
        { "Midi Through|Studio Out", "", -1 },
        { "", "Velkoran", -1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.names) + " / " + row.saved);
        const auto names = juce::StringArray::fromTokens (row.names, "|", "");
        // An empty text stands for a system without ports and is passed as an empty array.
        EXPECT_EQ (preselectedPortIndex (row.names[0] != 0 ? names : juce::StringArray(), row.saved), row.expected);
    }
}

TEST (StyleRequestTimeout, MeasuresInUnsignedMillisecondsAcrossTheCounterWrap)
{
    // The counter's highest value; one millisecond later it reads 0.
    const juce::uint32 wrap = 0xffffffffu;
    struct Row
    {
        juce::uint32 requested, now;
        bool expired;
    };
    // A request expires once more than 2500 ms have passed: 3500 - 1000 is exactly 2500 and still
    // waits, 3501 does not. Across the wrap, 101 ms lead from wrap - 100 to 0, so 2399 gives 2500
    // and 2400 gives 2501. A signed or widened subtraction would get these two rows wrong.
    const Row rows[] = { { 1000, 3500, false }, { 1000, 3501, true }, { wrap - 100, 2399, false },
                         { wrap - 100, 2400, true }, { 5000, 5000, false } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.requested) + " -> " + juce::String (row.now));
        EXPECT_EQ (styleRequestExpired (row.now, row.requested), row.expired);
    }
}

//==============================================================================
TEST_F (Connection, ListsTheLinksOutputsAndPreselectsBySavedNameOrWord)
{
    ports->addPortPair ("Midi Through");
    ports->addOutputOnly ("USB zvk-7");
    ports->addPortPair ("Velkoran Zvk");
    auto& first = make();
    EXPECT_EQ (first.portBox.getNumItems(), 3);
    EXPECT_EQ (first.portBox.getItemText (1), "USB zvk-7");
    // Ids are the index plus one, since a ComboBox uses id 0 for no selection.
    EXPECT_EQ (first.portBox.getItemId (2), 3);
    // Id 2 is "USB zvk-7": the earlier port with one word beats the later one with both.
    EXPECT_EQ (first.portBox.getSelectedId(), 2);
    EXPECT_EQ (first.connectionLabel.getText(), "3 MIDI portu bulundu");
    EXPECT_TRUE (first.statusLabel.getText().isEmpty());
    // The reference "first" is dead from here on. The next component is built after the settings
    // change and so starts from the saved name.
    component.reset();

    storeSavedPort ("Midi Through");
    auto& second = make();
    // "Midi Through" has neither word, so only the saved name can have chosen it.
    EXPECT_EQ (second.portBox.getSelectedId(), 1);

    // "↻" lists again: a port that came meanwhile is offered.
    ports->addPortPair ("Later Port");
    click (second.refreshPortsButton);
    EXPECT_EQ (second.portBox.getNumItems(), 4);
    EXPECT_EQ (second.portBox.getSelectedId(), 1);
    EXPECT_EQ (second.connectionLabel.getText(), "4 MIDI portu bulundu");
}

// Follows one connect from the messages sent, through labels, log and settings, to the style list
// that comes back, and then repeats it on the open connection.
TEST_F (Connection, ConnectSendsHelloThenAsksForStateAndStylesAndRemembersThePort)
{
    auto& c = makeWithDevice ("Velkoran Arranger");
    device->setStyles ({ { 3, "Pop 1" }, { 200, "Rock 2" } });
    connectToDevice (c);

    // The style list request is the last of the three opening messages, so once it is there the
    // other two can be checked as well. getSysExData() leaves out the leading F0; the command is
    // the second byte after it.
    ASSERT_TRUE (device->waitForReceived ([] (const auto& received) {
        return std::count_if (received.begin(), received.end(), [] (const auto& r) {
                   return r.message.isSysEx() && r.message.getSysExData()[1] == protocol::cmdStyleListRequest;
               }) == 1;
    }));
    const auto commands = sysExCommands (*device);
    // Guards the three index accesses below.
    ASSERT_GE (commands.size(), 3u);
    EXPECT_EQ (commands[0], helloCommand);
    EXPECT_EQ (commands[1], protocol::cmdStateRequest);
    EXPECT_EQ (commands[2], protocol::cmdStyleListRequest);
    EXPECT_EQ (device->helloCount(), 1);

    EXPECT_EQ (c.connectionLabel.getText(), utf8 ("Bağlandı: Velkoran Arranger (senkron açık)"));
    EXPECT_EQ (c.connectionLabel.findColour (juce::Label::textColourId), palette::green);
    // StringArray::contains compares whole entries, so the log line has no sync suffix, unlike the
    // label.
    EXPECT_TRUE (logTexts (c).contains (utf8 ("Bağlandı: Velkoran Arranger")));
    EXPECT_EQ (c.properties.getUserSettings()->getValue ("midiPort"), "Velkoran Arranger");
    // Any value other than 0 means that a style list is being waited for.
    EXPECT_NE (c.styleRequestMs, 0u);

    // The list and the count follow the device's answer.
    ASSERT_TRUE (pumpUntil ([&c] { return c.styles.size() == 2; }));
    EXPECT_EQ (c.styleList.getModel()->getNumRows(), 2);
    EXPECT_EQ (c.styleCountLabel.getText(), "2");
    EXPECT_EQ (c.styles[1].name, "Rock 2");
    EXPECT_EQ (c.styles[1].id, 200);
    EXPECT_TRUE (logTexts (c).contains (utf8 ("Ritim listesi alındı: 2 ritim")));

    // Connecting again to the same port says good-bye, then hello, and asks anew.
    click (c.connectButton);
    ASSERT_TRUE (device->waitForReceived ([] (const auto&) { return true; }));
    // Nothing was cleared since the first connect, so the counts cover both connections: 2 is one
    // request for each.
    ASSERT_TRUE (pumpUntil ([this] { return countOf (sysExCommands (*device), protocol::cmdStyleListRequest) == 2; }));
    EXPECT_EQ (device->byeCount(), 1);
    EXPECT_EQ (device->helloCount(), 2);
    EXPECT_EQ (countOf (sysExCommands (*device), protocol::cmdStateRequest), 2);
}

TEST_F (Connection, APortWithoutInputConnectsWithoutSyncInOrange)
{
    ports->addOutputOnly ("Velkoran Out Only");
    auto& c = make();
    c.portBox.setSelectedId (1, juce::dontSendNotification);
    click (c.connectButton);
    EXPECT_EQ (c.connectionLabel.getText(), utf8 ("Bağlandı: Velkoran Out Only (giriş yok — senkron kapalı)"));
    EXPECT_EQ (c.connectionLabel.findColour (juce::Label::textColourId), palette::orange);
    // Orange on the connection label is a notice here; the status label, where errors are shown,
    // must not turn orange.
    EXPECT_NE (c.statusLabel.findColour (juce::Label::textColourId), palette::orange);
}

TEST_F (Connection, RefreshWhileConnectedLeavesTheConnectionAlone)
{
    auto& c = makeWithDevice();
    connectToDevice (c);
    ASSERT_TRUE (device->waitForReceived ([] (const auto& r) { return ! r.empty(); }));
    click (c.refreshPortsButton);
    // The port count replaces the "connected" text although the link stays open, so the label
    // can't tell whether there is a connection. The checks below therefore look at the link and at
    // the device.
    EXPECT_EQ (c.connectionLabel.getText(), "1 MIDI portu bulundu");
    const juce::ScopedLock sl (c.link.lock);
    EXPECT_NE (c.link.output, nullptr);
    EXPECT_EQ (device->byeCount(), 0);
}

TEST_F (Connection, EveryFailureIsShownAndLoggedAsAnError)
{
    // No port at all.
    {
        // Built apart from the fixture's component, with no ports at all. The constructor lists
        // the ports itself, so the error is there without a click.
        PlexaComponent bare (std::make_shared<VirtualMidiPorts>());
        EXPECT_TRUE (isError (bare, utf8 ("MIDI cihazı bulunamadı")));
        EXPECT_EQ (bare.portBox.getSelectedId(), 0);
    }

    auto& c = makeWithDevice();

    // Styles asked for before connecting.
    click (c.pullStylesButton);
    EXPECT_TRUE (isError (c, utf8 ("Önce bağlanın")));
    // The request is refused before anything is sent.
    EXPECT_TRUE (sysExCommands (*device).empty());

    // Nothing chosen: an open connection stays open.
    // The device's answers are shown first, so that none of them lands after the error.
    device->setStyles ({ { 3, "Pop 1" }, { 200, "Rock 2" } });
    connectToDevice (c);
    ASSERT_TRUE (pumpUntil ([&c] { return c.styles.size() == 2; }));
    runPosted();
    c.portBox.setSelectedId (0, juce::dontSendNotification);
    click (c.connectButton);
    EXPECT_TRUE (isError (c, utf8 ("Önce listeden bir MIDI portu seçin")));
    // The missing choice is noticed before the old connection is closed, so the device gets no
    // good-bye.
    EXPECT_EQ (device->byeCount(), 0);

    // A port that went away after it was listed.
    auto gone = ports->addPortPair ("Gone Port");
    click (c.refreshPortsButton);
    // Removed after the refresh, so the box still offers it as id 2, behind the device's own port.
    // The failure then comes from opening the port, not from the choice.
    ports->removePort (gone);
    c.portBox.setSelectedId (2, juce::dontSendNotification);
    click (c.connectButton);
    EXPECT_TRUE (isError (c, utf8 ("Port açılamadı")));
}

//==============================================================================
TEST_F (StyleList, NoListWithinTheTimeoutWarnsOnceAndALateListIsStillShown)
{
    // A device that never answers: nothing sits behind this pair.
    auto silent = ports->addPortPair ("Velkoran Silent");
    auto& c = make();
    c.portBox.setSelectedId (1, juce::dontSendNotification);
    click (c.connectButton);
    const auto warning = utf8 ("Cihazdan ritim listesi gelmedi — giriş portunun açık olduğundan emin olun");

    // Well inside the 2500 ms a request may take, so a warning here would be too early.
    pumpFor (1000);
    EXPECT_FALSE (logTexts (c).contains (warning));
    ASSERT_TRUE (pumpUntil ([&] { return c.styleRequestMs == 0; }, 10000));
    EXPECT_TRUE (isError (c, warning));
    pumpFor (600);
    // indexOf finds the first occurrence. If that is also the last line, the warning was logged
    // once and nothing came after it, even in the extra 600 ms.
    EXPECT_EQ (logTexts (c).indexOf (warning), logTexts (c).size() - 1) << "warned once";

    // Handed over directly, because no device is there to send it. The wait has already ended, and
    // the list must be shown all the same.
    c.styleListReceived ({ { 1, "Late" } });
    EXPECT_EQ (c.styleCountLabel.getText(), "1");

    // "Ritimleri Çek" empties the list before asking again.
    click (c.pullStylesButton);
    // Checked straight after the click; with a silent device no answer could refill the list.
    EXPECT_EQ (c.getNumRows(), 0);
    EXPECT_NE (c.styleRequestMs, 0u);
}

// An answer without styles is logged and counted, but it doesn't satisfy the request: the wait
// runs on to its timeout and ends with the same warning as no answer at all.
TEST_F (StyleList, AnEmptyListCountsZeroAndStillWarns)
{
    auto& c = makeWithDevice();
    connectToDevice (c);
    ASSERT_TRUE (pumpUntil ([&c] { return logTexts (c).contains (utf8 ("Ritim listesi alındı: 0 ritim")); }));
    EXPECT_EQ (c.styleCountLabel.getText(), "0");
    ASSERT_TRUE (pumpUntil ([&c] { return c.styleRequestMs == 0; }, 10000));
    EXPECT_EQ (c.statusLabel.getText(), utf8 ("Cihazdan ritim listesi gelmedi — giriş portunun açık olduğundan emin olun"));
}

TEST_F (StyleList, ARequestAnsweredInTimeEndsTheWaitWithoutAWarning)
{
    auto& c = makeWithDevice();
    device->setStyles ({ { 1, "Slow Rock" } });
    connectToDevice (c);
    ASSERT_TRUE (pumpUntil ([&c] { return c.styleRequestMs == 0; }, 10000));
    EXPECT_EQ (c.styles.size(), 1u);
    EXPECT_NE (c.statusLabel.findColour (juce::Label::textColourId), palette::orange);

    // "Ritimleri Çek" asks again and waits anew.
    device->setStyles ({ { 1, "Slow Rock" }, { 2, "Tango" } });
    click (c.pullStylesButton);
    EXPECT_NE (c.styleRequestMs, 0u);
    // The first answer had one style, so a size of 2 can only come from the second request.
    ASSERT_TRUE (pumpUntil ([&c] { return c.styles.size() == 2; }));
    EXPECT_EQ (countOf (sysExCommands (*device), protocol::cmdStyleListRequest), 2);
}

TEST_F (StyleList, AClickedStyleIsLoadedFillsAnEmptyStyleFieldAndTheStateFollowsLater)
{
    auto& c = makeWithDevice();
    device->setStyles ({ { 5, "Pop" }, { 300, "Bossa Nova" } });
    connectToDevice (c);
    ASSERT_TRUE (pumpUntil ([&c] { return c.styles.size() == 2; }));
    ASSERT_TRUE (pumpUntil ([&c] { return c.styleRequestMs == 0; }, 10000));
    // Drops the messages of the connect, so the checks below see just what the click caused.
    device->clearReceived();

    // Spaces alone count as an empty field.
    c.songStyleEditor.setText ("   ", juce::dontSendNotification);
    // Taken before the click, so the measured gap contains the whole delay and can't come out too
    // short.
    const auto clickedAt = juce::Time::getMillisecondCounterHiRes();
    clickRow (c.styleList, 1);

    EXPECT_EQ (c.selectedStyleId, 300);
    EXPECT_EQ (c.songStyleEditor.getText(), "Bossa Nova");
    EXPECT_EQ (lastLogText (c), utf8 ("Ritim yükleniyor: Bossa Nova"));
    ASSERT_TRUE (device->waitForReceived ([] (const auto& r) { return ! r.empty(); }));
    // Exactly one command: the state request must not go out together with the selection.
    EXPECT_EQ (sysExCommands (*device), std::vector<int> { protocol::cmdStyleSelect });
    // 300 doesn't fit in one 7-bit SysEx data byte, so this also shows that larger ids arrive
    // whole.
    EXPECT_EQ (device->getStyleId(), 300);

    // The state request comes by itself, no earlier than the delay allows.
    ASSERT_TRUE (pumpUntil ([this] { return countOf (sysExCommands (*device), protocol::cmdStateRequest) == 1; }));
    const auto requests = device->received();
    EXPECT_GE (requests.back().timeMs - clickedAt, 550.0);

    // A field that holds a name keeps it.
    c.songStyleEditor.setText ("Mine", juce::dontSendNotification);
    clickRow (c.styleList, 0);
    EXPECT_EQ (c.songStyleEditor.getText(), "Mine");
    EXPECT_EQ (c.selectedStyleId, 5);
}

TEST_F (StyleList, TheHighlightFollowsTheStyleIdAcrossNewLists)
{
    auto& c = make();
    c.styleListReceived ({ { 1, "A" }, { 2, "B" } });
    c.selectedStyleId = 2;

    const auto rowColour = [&c] (int row)
    {
        juce::Image image (juce::Image::ARGB, 200, 28, true);
        juce::Graphics g (image);
        // Painted as not selected, so the cyan outline can only come from selectedStyleId, not
        // from the list's own row selection.
        c.paintListBoxItem (row, g, 200, 28, false);
        return image.getPixelAt (100, 1); // on the outline's top edge
    };
    EXPECT_EQ (rowColour (1), palette::cyan);
    EXPECT_NE (rowColour (0), palette::cyan);

    // The same two styles in swapped order: id 2 moves from row 1 to row 0. A highlight kept by
    // row number would stay on row 1.
    c.styleListReceived ({ { 2, "B" }, { 1, "A" } });
    EXPECT_EQ (rowColour (0), palette::cyan);
    EXPECT_NE (rowColour (1), palette::cyan);
    EXPECT_EQ (rowColour (2).getAlpha(), 0) << "nothing drawn for a row past the list";
}

TEST_F (StyleList, ALongNameOrAComponentGoneBeforeTheDelayedRequestIsHarmless)
{
    auto& c = makeWithDevice();
    const juce::String longName = juce::String::repeatedString ("x", 10000);
    device->setStyles ({ { 1, longName } });
    connectToDevice (c);
    ASSERT_TRUE (pumpUntil ([&c] { return c.styles.size() == 1; }));
    EXPECT_EQ (c.styles[0].name.length(), 10000);

    juce::Image image (juce::Image::ARGB, 240, 28, true);
    juce::Graphics g (image);
    // Has no expectation of its own: drawing a 10000-character name into a 240-pixel row just has
    // to finish.
    c.paintListBoxItem (0, g, 240, 28, false);

    clickRow (c.styleList, 0);
    component.reset(); // the delayed state request finds the component gone
    // Longer than the delay of the state request, so its timer runs out while the component is
    // gone.
    pumpFor (900);
    // The one request is from connecting; a second would mean that the delayed one was still sent.
    EXPECT_EQ (countOf (sysExCommands (*device), protocol::cmdStateRequest), 1);
}

//==============================================================================
TEST_F (DeviceStateReport, TheReportSetsPlayerTempoSectionAndChordButtons)
{
    auto& c = makeWithDevice();
    connectToDevice (c);
    // Waits for the answer to the connect's own state request. Arriving later, it would overwrite
    // the values set by the report below.
    ASSERT_TRUE (pumpUntil ([&c] { return logTexts (c).joinIntoString ("\n").contains ("Durum: "); }));

    // playing, Main B, 130 BPM, root 2 (D), type 1 (m), meter 6/0
    device->sendReply (protocol::cmdStateReport, { 1, 1, 1, 130 - protocol::tempoOffset, 2, 1, 6, 0 });
    ASSERT_TRUE (pumpUntil ([&c] { return lastLogText (c) == utf8 ("Durum: çalıyor, 130 BPM, bölüm Main B"); }));
    {
        // Held for this block only, so it is free again before messages are pumped.
        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_TRUE (c.arr.playing);
        EXPECT_EQ (c.arr.tempo, 130);
        EXPECT_EQ (c.arr.activeKind, (int) SectionKind::Main);
        EXPECT_EQ (c.arr.activeVariation, 1);
        EXPECT_EQ (c.arr.lastRoot, 2);
        EXPECT_EQ (c.arr.lastType, 1);
    }
    EXPECT_EQ (c.tempoSlider.getValue(), 130.0);
    EXPECT_EQ (c.tempoLabel.getText(), "130 BPM");
    EXPECT_EQ (c.playButton.getButtonText(), utf8 ("▶ Çalıyor"));
    // Entry 4 of the button table is Main B; every other section button has to be off.
    for (size_t i = 0; i < c.sectionButtons.size(); ++i)
        EXPECT_EQ (c.sectionButtons[i]->getToggleState(), i == 4) << sectionButtonTable[i].caption;
    EXPECT_TRUE (c.rootButtons[2]->getToggleState());
    EXPECT_EQ (c.chordNameLabel.getText(), "Dm");
    EXPECT_EQ (c.meterBox.getText(), "6/4") << "a denominator of 0 counts as 4";
    EXPECT_EQ (beatsPerBar(), 6);

    // A numerator outside 2-16 leaves the meter alone.
    for (const std::uint8_t numerator : { 1, 17 })
    {
        device->sendReply (protocol::cmdStateReport, { 1, 1, 1, 130 - protocol::tempoOffset, 2, 1, numerator, 4 });
        // A refused meter leaves nothing to wait for, so the test gives the report a fixed time to
        // be handled.
        runPosted();
        pumpFor (50);
        EXPECT_EQ (c.meterBox.getText(), "6/4") << (int) numerator;
    }

    // The tempo shown is not sent back; a root above 11 leaves the chord alone.
    device->clearReceived();
    // Ends after the chord type: a report without the two meter bytes is still taken.
    device->sendReply (protocol::cmdStateReport, { 0, 3, 0, 100 - protocol::tempoOffset, 12, 5 });
    ASSERT_TRUE (pumpUntil ([&c] { return lastLogText (c) == utf8 ("Durum: duruyor, 100 BPM, bölüm End 1"); }));
    {
        const juce::ScopedLock sl (c.arr.lock);
        // Root 12 is out of range, and type 5 is dropped along with it: root and type change
        // together or not at all.
        EXPECT_EQ (c.arr.lastRoot, 2);
        EXPECT_EQ (c.arr.lastType, 1);
        EXPECT_FALSE (c.arr.playing);
    }
    EXPECT_TRUE (c.sectionButtons[12]->getToggleState());
    EXPECT_EQ (c.barLabel.getText(), utf8 ("—"));
    pumpFor (50);
    // Showing 100 BPM moves the tempo slider. If that counted as a user's change, the device would
    // get its own tempo back as a controller message.
    for (const auto& r : device->received())
        EXPECT_FALSE (r.message.isController() && r.message.getControllerNumber() == protocol::ccTempo);
}

} // namespace
} // namespace plexa::test
