/*
 * Drives the song tab of a real component and checks that three things stay in step: the section
 * list, the row widgets built from it and the summary line. Most tests put sections in through the
 * fixture, act through a widget or the window's peer, run the message loop until the posted work
 * is done, and then compare the stored sections with what the rows show. Derived fixtures add an
 * on-screen window, a song of thousands of sections and Tab-key walking. The beat count is read
 * and set without going through a component, so a test that changes it has to allow for the next
 * one.
 */
#include "tests/app/PlexaComponentFixture.h"
#include "tests/app/WindowTestSupport.h"
#include "tests/support/MessagePump.h"

namespace plexa::test
{
namespace
{

class SongTab : public PlexaComponentTest
{
protected:
    // Replaces the whole song and rebuilds the rows from it. The inner scope lets go of the lock
    // before refreshDraft runs, so the refresh is not called with arr.lock held. Tests that want
    // the rows and the sections to disagree write to arr.sections directly instead.
    void arrange (const std::vector<SectionRow>& rows)
    {
        {
            const juce::ScopedLock sl (component->arr.lock);
            component->arr.sections = rows;
        }
        component->refreshDraft();
    }

    // Returns a copy taken under the lock, so a test can index and compare it afterwards without
    // holding the lock. Each call takes a new snapshot, which is why the pumpUntil conditions call
    // it again on each poll.
    std::vector<SectionRow> sections()
    {
        const juce::ScopedLock sl (component->arr.lock);
        return component->arr.sections;
    }

    // An empty log gives an empty string, because back() on an empty container is undefined.
    juce::String lastLogLine()
    {
        const juce::ScopedLock sl (component->logLinesLock);
        return component->logLines.empty() ? juce::String() : component->logLines.back();
    }

    size_t logCount()
    {
        const juce::ScopedLock sl (component->logLinesLock);
        return component->logLines.size();
    }

    juce::String items (juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
        return texts.joinIntoString ("|");
    }
};

// The tail of the summary line. It starts with the unit that follows the total, so a test joins
// count, total and this text, as in "2 bölüm, toplam 8.75" followed by " ölçü." and the notation
// help.
const juce::String hints = utf8 (" ölçü.  Yazım: Am = 1 ölçü · Am*8 = 8 ölçü · Am/G7 = ölçü ortasında değişim · "
                                 "Am:3 = 3 vuruş");

TEST (BarsText, WritesSixSignificantDigitsWithoutTrailingZeros)
{
    // Six digits count from the first significant one, not from the decimal point: 1234.5678 keeps
    // two decimals and rounds up to 1234.57, while a third keeps six and gives 0.333333.
    const std::pair<double, const char*> rows[] = {
        { 4.0, "4" }, { 2.5, "2.5" }, { 0.75, "0.75" }, { 1.0 / 3.0, "0.333333" }, { 0.0, "0" }, { 8.75, "8.75" },
        { 64.0, "64" }, { 1234.5678, "1234.57" },
    };
    for (const auto& [bars, text] : rows)
        EXPECT_EQ (barsText (bars), text) << bars;
}

// One meter change. shownBefore is set first as a manual meter, then text arrives either by hand
// or from the device, which decides the wording of the log line. shownAfter can differ from text:
// surrounding blanks are cut, and an empty text gives 4/4.
struct MeterCase
{
    const char* shownBefore;
    const char* text;
    bool fromDevice;
    const char* shownAfter;
    int beats;
    const char* logLine; // nullptr: nothing logged, nothing refreshed
};

TEST_F (SongTab, SetMeterShowsTheMeterAndChangesBeatsOnlyWhenSomethingChanged)
{
    // The rows separate what is shown from what is counted. 20/8 is shown but leaves the beats at
    // 4. 4/8 has the same 4 beats as 4/4 and still logs and restarts the follow, because the shown
    // meter changed. Repeating 4/4 changes neither, so nothing happens.
    const MeterCase cases[] = {
        { "4/4", "9/8", false, "9/8", 9, "Ölçü: 9/8 (elle) — ölçü başına 9 vuruş" },
        { "4/4", "3/4", true, "3/4", 3, "Ölçü: 3/4 (cihazdaki ritimden) — ölçü başına 3 vuruş" },
        { "4/4", "20/8", false, "20/8", 4, "Ölçü: 20/8 (elle) — ölçü başına 4 vuruş" },
        { "4/4", "4/8", true, "4/8", 4, "Ölçü: 4/8 (cihazdaki ritimden) — ölçü başına 4 vuruş" },
        { "4/4", "  7/8 ", false, "7/8", 7, "Ölçü: 7/8 (elle) — ölçü başına 7 vuruş" },
        { "4/4", "4/4", true, "4/4", 4, nullptr },
        { "3/4", "", false, "4/4", 4, "Ölçü: 4/4 (elle) — ölçü başına 4 vuruş" },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.text);
        auto& c = make();
        // The starting meter goes through setMeter too, so the box and the beat count agree before
        // the change under test.
        c.setMeter (row.shownBefore, false);
        arrange ({ { "MainA", "C:6", false } });
        // Counted after the setup, since setting the starting meter may itself have logged a line.
        const auto linesBefore = logCount();
        {
            const juce::ScopedLock sl (c.arr.lock);
            // A marker that differs from the restart value of -1, so an untouched follow and a
            // restarted one can be told apart.
            c.arr.followPos = 5;
        }

        c.setMeter (row.text, row.fromDevice);

        EXPECT_EQ (c.meterBox.getText(), row.shownAfter);
        EXPECT_EQ (beatsPerBar(), row.beats);
        {
            // Released before the component, whose lock it is, goes.
            const juce::ScopedLock sl (c.arr.lock);
            if (row.logLine == nullptr)
            {
                EXPECT_EQ (logCount(), linesBefore);
                EXPECT_EQ (c.arr.followPos, 5);
            }
            else
            {
                EXPECT_TRUE (lastLogLine().endsWith ("] " + utf8 (row.logLine))) << lastLogLine();
                EXPECT_EQ (c.arr.followPos, -1) << "the follow starts afresh";
                // "C:6" lasts six beats, so its length in bars shows that the row was refreshed
                // with the new beat count: under 3/4 it is 6 / 3 = 2 bars, under 9/8 it is 6 / 9 =
                // 0.666667.
                EXPECT_EQ (c.draftRows.rows[0].bars->getText(), barsText (6.0 / row.beats) + utf8 (" ölçü"));
            }
        }
        // The sections, the log and the meter box go with the component, so the next case starts
        // with new ones.
        component.reset();
    }
}

// Ids run one ahead of indexes. Two added meters make 19 items, so the list starts with 17; 4/8
// lands at index 17 with id 18 and 20/8 at index 18 with id 19. Choosing 4/8 a second time, now
// from the device, has to find the existing entry, or the count would be 20.
TEST_F (SongTab, AMeterOutsideTheListIsAppendedOnceWithTheNextId)
{
    auto& c = make();
    c.setMeter ("4/8", false);
    c.setMeter ("4/4", false);
    c.setMeter ("4/8", true);
    c.setMeter ("20/8", false);
    EXPECT_EQ (c.meterBox.getNumItems(), 19);
    EXPECT_EQ (c.meterBox.getItemText (17), "4/8");
    EXPECT_EQ (c.meterBox.getItemId (17), 18);
    EXPECT_EQ (c.meterBox.getItemText (18), "20/8");
    EXPECT_EQ (c.meterBox.getItemId (18), 19);
    EXPECT_EQ (c.meterBox.getSelectedId(), 19);
}

TEST_F (SongTab, PickingAnItemSetsTheMeterButSameBeatsUnderAnotherDenominatorDoNothing)
{
    auto& c = make();
    arrange ({ { "MainA", "C", false } });

    c.meterBox.setSelectedId (9); // 6/8, through the box's own change handler
    // The change handler runs from the message loop, so the new beat count is awaited rather than
    // read straight after the selection.
    pumpUntil ([&] { return beatsPerBar() == 6; });
    EXPECT_EQ (beatsPerBar(), 6);
    EXPECT_TRUE (lastLogLine().endsWith (utf8 ("Ölçü: 6/8 (elle) — ölçü başına 6 vuruş")));

    const auto lines = logCount();
    const auto* rowBefore = c.draftRows.rows[0].chords.get();
    c.meterBox.setSelectedId (5); // 6/4
    // Nothing is expected to happen, so there is no condition to wait for. The loop runs for a
    // short fixed time to give a wrong refresh or log line the chance to show up.
    pumpFor (50);
    EXPECT_EQ (c.meterBox.getText(), "6/4");
    EXPECT_EQ (beatsPerBar(), 6);
    EXPECT_EQ (logCount(), lines);
    // A rebuilt row would have a new editor, so an unchanged pointer shows that the rows were left
    // alone.
    EXPECT_EQ (c.draftRows.rows[0].chords.get(), rowBefore) << "no refresh";
}

TEST_F (SongTab, SummaryCountsSectionsAndBars)
{
    auto& c = make();
    EXPECT_EQ (c.songSummaryLabel.getText(),
               utf8 ("Henüz bölüm yok. Akor Sayfası sekmesinden ekle veya + Bölüm Ekle ile elle gir."));

    // With four beats to the bar, Am*8 is 8 bars and Am:3 is 3 / 4 = 0.75 of a bar, which makes
    // the total 8.75.
    arrange ({ { "MainA", "Am*8", false }, { "Fill1", "Am:3", false } });
    EXPECT_EQ (c.songSummaryLabel.getText(), "2 b" + utf8 ("ölüm, toplam 8.75") + hints);
    ASSERT_EQ (c.draftRows.rows.size(), 2u);
    EXPECT_EQ (c.draftRows.rows[0].bars->getText(), utf8 ("8 ölçü"));
    EXPECT_EQ (c.draftRows.rows[1].bars->getText(), utf8 ("0.75 ölçü"));
    EXPECT_EQ (c.draftRows.rows[0].name->getText(), "MainA");
    EXPECT_EQ (c.draftRows.rows[1].chords->getText(), "Am:3");
    EXPECT_EQ (c.draftRows.rows[0].remove->getButtonText(), utf8 ("×"));
}

TEST_F (SongTab, AddAndClearButtonsChangeTheSectionsAndTheRows)
{
    auto& c = make();
    c.addDraftSectionButton.triggerClick();
    // triggerClick posts the click instead of running it, so the row appears once the message loop
    // has turned.
    pumpUntil ([&] { return ! c.draftRows.rows.empty(); });
    ASSERT_EQ (sections().size(), 1u);
    // The button adds a section called "A" with no chords, which counts as 0 bars until something
    // is typed.
    EXPECT_EQ (sections()[0], (SectionRow { "A", "", false }));
    ASSERT_EQ (c.draftRows.rows.size(), 1u);
    EXPECT_EQ (c.draftRows.rows[0].bars->getText(), utf8 ("0 ölçü"));
    EXPECT_EQ (c.songSummaryLabel.getText(), "1 b" + utf8 ("ölüm, toplam 0") + hints);

    {
        const juce::ScopedLock sl (c.arr.lock);
        // Added behind the rows' back: there are now two sections but still one row, and the
        // arrangement index points at the second. Clearing has to empty both lists and bring the
        // index back to 0, since no section is left for it to point at.
        c.arr.sections.push_back ({ "MainB", "C", false });
        c.arr.arrIdx = 1;
    }
    c.clearDraftButton.triggerClick();
    pumpUntil ([&] { return c.draftRows.rows.empty(); });
    EXPECT_TRUE (sections().empty());
    EXPECT_EQ (c.arr.arrIdx, 0);
    EXPECT_TRUE (c.draftRows.rows.empty());
    EXPECT_TRUE (c.songSummaryLabel.getText().startsWith (utf8 ("Henüz bölüm yok.")));
}

TEST_F (SongTab, RowsAreLaidOutFromTheViewWidth)
{
    auto& c = make();
    arrange ({ { "MainA", "C", false }, { "MainB", "G", false } });
    // Two rows need 2 * 30 + 6 = 66 pixels, whatever height was asked for. Across 500 pixels the
    // widgets are 80, 310, 64 and 28 wide with three gaps of 6; the chord field takes what the
    // fixed widths leave. Row 1 starts at 2 + 30 = 32.
    c.draftRows.setSize (500, 10);
    EXPECT_EQ (c.draftRows.getHeight(), 66);
    const auto& row = c.draftRows.rows[1];
    EXPECT_EQ (row.name->getBounds(), juce::Rectangle<int> (0, 32, 80, 26));
    EXPECT_EQ (row.chords->getBounds(), juce::Rectangle<int> (86, 32, 310, 26));
    EXPECT_EQ (row.bars->getBounds(), juce::Rectangle<int> (402, 32, 64, 26));
    EXPECT_EQ (row.remove->getBounds(), juce::Rectangle<int> (472, 32, 28, 26));

    c.draftRows.setSize (100, 66); // narrow: everything is held inside the width
    EXPECT_EQ (row.name->getWidth(), 80);
    // After the name's 80 pixels and a gap of 6, 14 of the 100 are left. The button shrinks from
    // 28 to those 14 and the chord field to nothing, so neither sticks out of the view.
    EXPECT_EQ (row.remove->getBounds(), juce::Rectangle<int> (86, 32, 14, 26));
    EXPECT_EQ (row.chords->getWidth(), 0);
}

TEST_F (SongTab, RowsFitBesideTheScrollBarWheneverASongBringsItOrTakesItAway)
{
    auto& c = make();
    const int viewWidth = c.draftViewport.getWidth();
    ASSERT_GT (viewWidth, 200);
    // Three rows take 96 pixels and 500 take 15006, so the long song needs the scroll bar and the
    // short one does not. Going back to the short song checks that the width the bar took is given
    // back.
    const std::vector<SectionRow> shortSong (3, { "MainA", "C", false });
    const std::vector<SectionRow> longSong (500, { "MainA", "C", false });

    // Songs opened one after another, with no resize between them.
    for (const auto* song : { &shortSong, &longSong, &shortSong })
    {
        arrange (*song);
        const bool scrolls = song->size() > 100;
        SCOPED_TRACE (scrolls ? "long song" : "short song");
        EXPECT_EQ (c.draftViewport.getVerticalScrollBar().isVisible(), scrolls);
        EXPECT_EQ (c.draftRows.getWidth(), c.draftViewport.getMaximumVisibleWidth());
        EXPECT_EQ (c.draftRows.getWidth() < viewWidth, scrolls);
        EXPECT_EQ (c.draftRows.rows[0].remove->getRight(), c.draftViewport.getMaximumVisibleWidth());
        // The chord field ends 104 pixels before the right edge: 6 + 64 + 6 + 28 for the bars
        // label, the button and the gaps before them.
        EXPECT_EQ (c.draftRows.rows[2].chords->getRight(), c.draftRows.getWidth() - 104);
    }
}

TEST_F (SongTab, TypingIntoARowKeepsTheRowCaretAndFocus)
{
    auto& c = make();
    c.addToDesktop (0);
    c.setVisible (true);
    // A component can take the keyboard focus only while it is showing, so the window is put on
    // the desktop and the song tab brought to the front before the editor is focused.
    c.tabs.setCurrentTabIndex (2);
    arrange ({ { "MainA", "", false } });
    auto* editor = c.draftRows.rows[0].chords.get();
    editor->grabKeyboardFocus();
    ASSERT_TRUE (editor->hasKeyboardFocus (false));

    const juce::String typed = "Am G ";
    // The bar count after each key. "A" and "Am" are one chord and so one bar; the space adds
    // nothing, "G" starts the second bar, and the trailing space again leaves the count alone.
    const char* bars[] = { "1", "1", "1", "2", "2" };
    for (int i = 0; i < typed.length(); ++i)
    {
        const auto ch = typed[i];
        c.getPeer()->handleKeyPress (juce::KeyPress ((int) ch, 0, ch));
        // The editor reports its change from the message loop.
        ASSERT_TRUE (pumpUntil ([&] { return sections()[0].chords == typed.substring (0, i + 1); }));
        EXPECT_EQ (c.draftRows.rows[0].chords.get(), editor) << "the row stays";
        EXPECT_TRUE (editor->hasKeyboardFocus (false));
        EXPECT_EQ (editor->getCaretPosition(), i + 1);
        EXPECT_EQ (c.draftRows.rows[0].bars->getText(), juce::String (bars[i]) + utf8 (" ölçü"));
    }
    EXPECT_EQ (sections()[0].chords, "Am G ") << "kept as typed";
    EXPECT_EQ (c.songSummaryLabel.getText(), "1 b" + utf8 ("ölüm, toplam 2") + hints);
    c.removeFromDesktop();
}

// Blanks at the ends, closing brackets and line breaks are dropped, while an opening bracket
// stays: "[Köprü]" with its line end is stored as "[Köprü". A name of blanks alone becomes empty.
// Writing the song and reading it back must then give equal sections.
TEST_F (SongTab, NameEditsDropWhatTheSongFileCannotHold)
{
    const std::pair<const char*, const char*> cases[] = {
        { "  Verse 2 ", "Verse 2" }, { "   ", "" }, { "Main]A", "MainA" }, { "Intro\n2", "Intro2" },
        { "[Köprü]\r\n", "[Köprü" },
    };
    for (const auto& [typed, stored] : cases)
    {
        SCOPED_TRACE (typed);
        auto& c = make();
        // The last field is true here, unlike in the other tests, so the round trip also covers a
        // section with it set.
        arrange ({ { "MainA", "Am G", true } });
        auto* label = c.draftRows.rows[0].name.get();
        label->showEditor();
        ASSERT_NE (label->getCurrentTextEditor(), nullptr);
        label->getCurrentTextEditor()->setText (utf8 (typed));
        label->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The rows are rebuilt from the message loop, after the label has finished its edit.
        ASSERT_TRUE (pumpUntil ([&] { return sections()[0].name == utf8 (stored)
                                             && c.draftRows.rows[0].name->getText() == utf8 (stored); }));

        SongInfo info;
        std::vector<SectionRow> back;
        juce::String error;
        ASSERT_TRUE (readZsng (writeZsng (info, sections(), {}), info, back, error));
        EXPECT_EQ (back, sections()) << "reads back as stored";
        component.reset();
    }
}

TEST_F (SongTab, RemoveButtonDeletesItsSectionAfterTheClick)
{
    auto& c = make();
    arrange ({ { "MainA", "C", false }, { "MainB", "G", false }, { "MainC", "D", false } });
    c.draftRows.rows[1].remove->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.draftRows.rows.size() == 2; }));
    EXPECT_EQ (sections()[0].name, "MainA");
    EXPECT_EQ (sections()[1].name, "MainC");
    EXPECT_EQ (c.draftRows.rows[1].name->getText(), "MainC");
    EXPECT_TRUE (c.songSummaryLabel.getText().startsWith ("2 b"));
}

TEST_F (SongTab, AStaleRowChangesNothing)
{
    auto& c = make();
    arrange ({ { "MainA", "C", false }, { "MainB", "G", false } });
    {
        // The section goes without a refresh, so row 1 keeps its widgets while index 1 is already
        // past the end of the list.
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.sections.pop_back();
    }
    c.draftRows.rows[1].chords->setText ("Am", true);
    EXPECT_EQ (sections().size(), 1u);
    EXPECT_EQ (sections()[0].chords, "C");
}


// An unfocused editor shows just the first shownWhileIdle characters, while chords() gives the
// whole row. The text on screen is therefore not the row's value; code that needs the value must
// use chords() or the section, or it would cut a long row short.
TEST_F (SongTab, ALongRowShowsItsStartUntilEditedAndKeepsTheWholeRow)
{
    auto& c = make();
    c.addToDesktop (0);
    c.setVisible (true);
    c.tabs.setCurrentTabIndex (2);
    // 20000 times "Am " and a final "G" make 20001 chords of one bar each, and 60001 characters.
    const auto whole = juce::String::repeatedString ("Am ", 20000) + "G";
    arrange ({ { "MainA", whole, false }, { "MainB", "C", false } });
    auto* editor = c.draftRows.rows[0].chords.get();
    EXPECT_EQ (c.draftRows.rows[0].bars->getText(), utf8 ("20001 ölçü"));
    EXPECT_EQ (editor->getText(), whole.substring (0, DraftChordEditor::shownWhileIdle));
    EXPECT_EQ (editor->chords(), whole);

    editor->grabKeyboardFocus();
    ASSERT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_EQ (editor->getText(), whole) << "edited in full";
    editor->moveCaretToEnd();
    c.getPeer()->handleKeyPress (juce::KeyPress ('7', 0, '7'));
    ASSERT_TRUE (pumpUntil ([&] { return sections()[0].chords == whole + "7"; }));

    // Moving the focus to the other row makes this editor idle again. It shortens its shown text
    // at that moment, and that shortening must not be stored as an edit.
    c.draftRows.rows[1].chords->grabKeyboardFocus();
    EXPECT_EQ (editor->getText().length(), DraftChordEditor::shownWhileIdle);
    EXPECT_EQ (editor->chords(), whole + "7");
    EXPECT_EQ (sections()[0].chords, whole + "7") << "leaving the row keeps it whole";

    editor->setText ("F", true); // text replaced from outside is the row's text
    ASSERT_TRUE (pumpUntil ([&] { return sections()[0].chords == "F"; }));
    c.removeFromDesktop();
}

// The device reports a new meter while the user types in a row: the rows are rebuilt
// under the keys, which are delivered through the window's peer as a key press is.
class RebuildWhileTyping : public SongTab
{
protected:
    // The window leaves the desktop before the base class takes the component down; the component
    // may already be gone when a test has reset it. The beat count outlives the component, so it
    // is put back to 4 for the tests that follow.
    void TearDown() override
    {
        if (component != nullptr)
            component->removeFromDesktop();
        SongTab::TearDown();
        setBeatsPerBar (4);
    }

    PlexaComponent& onScreen (const std::vector<SectionRow>& rows)
    {
        auto& c = make();
        // Starts from 4/4 each time so that the 3/4 sent later is a real change. Setting the meter
        // already shown refreshes nothing, and there would be no rebuild to test.
        c.setMeter ("4/4", false);
        c.addToDesktop (0);
        c.setVisible (true);
        c.tabs.setCurrentTabIndex (2);
        arrange (rows);
        return c;
    }

    // Without running the message loop: what the keys post is still waiting when the rows go.
    void keys (const std::vector<juce::KeyPress>& presses)
    {
        for (const auto& key : presses)
            component->getPeer()->handleKeyPress (key);
    }

    // A new meter rebuilds the rows.
    void meterFromDevice()
    {
        component->setMeter ("3/4", true);
        EXPECT_EQ (beatsPerBar(), 3);
    }

    static juce::KeyPress ch (juce::juce_wchar c) { return juce::KeyPress ((int) c, 0, c); }
    static juce::KeyPress key (int code, int mods = 0) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }
    static std::vector<juce::KeyPress> times (int n, const juce::KeyPress& k) { return std::vector<juce::KeyPress> ((size_t) n, k); }
};

// Appends to its own copy of the first list, so key sequences can be chained in the case table:
// one Home, then three times Right, then two times Shift+Right.
std::vector<juce::KeyPress> operator+ (std::vector<juce::KeyPress> first, const std::vector<juce::KeyPress>& then)
{
    first.insert (first.end(), then.begin(), then.end());
    return first;
}

TEST_F (RebuildWhileTyping, TheRowBeingTypedInKeepsItsTextCaretSelectionAndFocus)
{
    const auto home = key (juce::KeyPress::homeKey);
    const auto right = key (juce::KeyPress::rightKey);
    const auto shiftRight = key (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier);
    const auto shiftLeft = key (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier);
    struct Case
    {
        const char* what;
        std::vector<juce::KeyPress> before, after; // around the rebuild
        const char* typed;
    };
    // "Am7*4 G7" with the caret after "Am7": A m 7 | * 4 _ G 7
    const Case cases[] = {
        { "caret inside the row", std::vector { home } + times (3, right), { ch ('M') }, "Am7M*4 G7" },
        { "selection with the caret at its end", std::vector { home } + times (3, right) + times (2, shiftRight),
          { ch ('*'), ch ('2') }, "Am7*2 G7" },
        // Shift+Left grows it from the caret's end: "7*4" is replaced, not "*".
        { "selection with the caret at its start", std::vector { home } + times (5, right) + times (2, shiftLeft),
          { shiftLeft, ch ('x') }, "Amx G7" },
        { "keys typed a moment before", { key (juce::KeyPress::endKey), ch (' '), ch ('C') }, { ch ('7') },
          "Am7*4 G7 C7" },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.what);
        auto& c = onScreen ({ { "MainA", "Am7*4 G7", false }, { "MainB", "C", false } });
        c.draftRows.rows[0].chords->grabKeyboardFocus();
        ASSERT_TRUE (c.draftRows.rows[0].chords->hasKeyboardFocus (false));
        keys (row.before);

        meterFromDevice();
        // Looked up after the rebuild, since a pointer taken before it could belong to a row that
        // is gone.
        auto* editor = c.draftRows.rows[0].chords.get();
        EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "the rebuilt row has the focus";

        keys (row.after);
        EXPECT_TRUE (pumpUntil ([&] { return sections()[0].chords == row.typed; }))
            << sections()[0].chords << " / " << editor->getText();
        // Typing after the rebuild must not rebuild the rows again.
        EXPECT_EQ (c.draftRows.rows[0].chords.get(), editor);
        EXPECT_EQ (editor->getText(), row.typed);
        EXPECT_EQ (c.draftRows.rows[0].bars->getText(), barsText (rowBars (row.typed)) + utf8 (" ölçü"));
        EXPECT_EQ (sections()[1].chords, "C") << "the other row is untouched";
        component.reset();
    }
}

TEST_F (RebuildWhileTyping, ANameBeingTypedStaysInItsEditorAndTheSectionTakesItWhenTheEditEnds)
{
    auto& c = onScreen ({ { "MainA", "Am", false }, { "MainB", "C", false }, { "MainC", "G", false } });
    c.draftRows.rows[0].chords->grabKeyboardFocus();
    // Tab to the row's × and on to the next row's name, which opens its editor.
    keys ({ key (juce::KeyPress::tabKey), key (juce::KeyPress::tabKey) });
    // The focus changes behind the two Tabs are posted, and the name's editor opens with them. The
    // letters must wait for that, or they would go elsewhere.
    runPosted();
    auto* label = c.draftRows.rows[1].name.get();
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    keys ({ ch ('F'), ch ('l'), ch ('l'), ch ('1') });
    // Four letters put the caret at 4 and three steps left bring it to 1, between "F" and "l". The
    // "i" typed after the rebuild completes "Fill1" only if the caret is still there.
    keys (times (3, key (juce::KeyPress::leftKey)));

    meterFromDevice();
    label = c.draftRows.rows[1].name.get();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << "the name is still being edited";
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_EQ (editor->getText(), "Fll1");
    EXPECT_EQ (editor->getCaretPosition(), 1);
    EXPECT_EQ (sections()[1].name, "MainB") << "the old name until the edit ends";
    EXPECT_EQ (label->getText(), "MainB");

    keys ({ ch ('i'), key (juce::KeyPress::returnKey) });
    ASSERT_TRUE (pumpUntil ([&] { return sections()[1].name == "Fill1"; })) << sections()[1].name;
    ASSERT_TRUE (pumpUntil ([&] { return c.draftRows.rows[1].name->getText() == "Fill1"; }));
    EXPECT_EQ (sections()[0].name, "MainA");
    EXPECT_EQ (sections()[2].name, "MainC");
}

// Far more sections than the view shows: the rows are all there, widgets only where they can be seen.
class LongSongTab : public SongTab
{
protected:
    static constexpr size_t sectionCount = 20000;

    // Sections are named S0, S1 and so on, and their lengths run through 1 to 7 bars, so both name
    // and length can be worked out from the index. A row that shows another section's data then
    // stands out. The tab is selected first so that the view has its real size when the rows are
    // made.
    PlexaComponent& longSong (size_t count = sectionCount)
    {
        auto& c = make();
        c.tabs.setCurrentTabIndex (2);
        std::vector<SectionRow> song;
        for (size_t i = 0; i < count; ++i)
            song.push_back ({ "S" + juce::String ((int) i), "Am*" + juce::String ((int) (i % 7) + 1), false });
        arrange (song);
        return c;
    }

    // Lists the rows that have widgets, in rising order. A row has all four or none; one with some
    // of them is reported, since other code tests a single pointer to decide about the whole row.
    std::vector<size_t> rowsWithWidgets()
    {
        std::vector<size_t> made;
        const auto& rows = component->draftRows.rows;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& row = rows[i];
            const int widgets = (row.name != nullptr) + (row.chords != nullptr) + (row.bars != nullptr)
                                + (row.remove != nullptr);
            EXPECT_TRUE (widgets == 0 || widgets == 4) << "row " << i << " is half made";
            if (widgets == 4)
                made.push_back (i);
        }
        return made;
    }

    // Each made row shows its own section where its index puts it.
    void expectRowsShowTheirSections (const std::vector<size_t>& made)
    {
        for (auto i : made)
        {
            const auto& row = component->draftRows.rows[i];
            SCOPED_TRACE (i);
            EXPECT_EQ (row.name->getText(), "S" + juce::String ((int) i));
            EXPECT_EQ (row.chords->getText(), "Am*" + juce::String ((int) (i % 7) + 1));
            EXPECT_EQ (row.bars->getText(), juce::String ((int) (i % 7) + 1) + utf8 (" ölçü"));
            EXPECT_EQ (row.name->getY(), 2 + 30 * (int) i);
            EXPECT_EQ (row.remove->getY(), 2 + 30 * (int) i);
            EXPECT_EQ (row.name->getParentComponent(), &component->draftRows);
        }
    }

    // Rows are 30 pixels apart, so this brings the row to the top of the view. Near the end of the
    // song the viewport stops earlier, at its last possible position.
    void scrollTo (size_t row) { component->draftViewport.setViewPosition (0, 30 * (int) row); }
};

TEST_F (LongSongTab, OnlyTheRowsAroundTheViewHaveWidgets)
{
    auto& c = longSong();
    ASSERT_EQ (c.draftRows.rows.size(), sectionCount);
    EXPECT_EQ (c.draftRows.getHeight(), 30 * (int) sectionCount + 6) << "the scroll bar spans every row";
    // The lengths 1 to 7 add up to 28. 20000 sections hold 2857 full runs, 79996 bars, and one
    // more section of 1 bar, which makes 79997.
    EXPECT_EQ (c.songSummaryLabel.getText(), "20000 b" + utf8 ("ölüm, toplam 79997") + hints);

    const int viewRows = c.draftViewport.getViewHeight() / 30;
    ASSERT_GT (viewRows, 5);
    const auto top = rowsWithWidgets();
    ASSERT_FALSE (top.empty());
    EXPECT_EQ (top.front(), 0u);
    EXPECT_GE (top.size(), (size_t) viewRows) << "every visible row";
    EXPECT_LT (top.size(), (size_t) (3 * viewRows + 50)) << "a screenful, not the song";
    expectRowsShowTheirSections (top);

    // The second place overlaps the first, so some rows are already made and others have to be
    // added. The third asks for a position past the last possible one, and the fourth jumps back
    // over the whole song.
    const std::pair<size_t, const char*> places[] = {
        { 10000, "the middle" }, { 10003, "a few rows on" }, { sectionCount - 1, "the end" }, { 0, "back at the top" },
    };
    for (const auto& [first, where] : places)
    {
        SCOPED_TRACE (where);
        scrollTo (first);
        const auto made = rowsWithWidgets();
        // Taken from the viewport rather than from the row asked for, because the two differ at
        // the end of the song.
        const auto visibleFirst = (size_t) c.draftViewport.getViewPositionY() / 30;
        const auto visibleLast = std::min (sectionCount, visibleFirst + (size_t) viewRows);
        for (auto i = visibleFirst; i < visibleLast; ++i)
            EXPECT_TRUE (std::find (made.begin(), made.end(), i) != made.end()) << "row " << i << " is in view";
        EXPECT_LT (made.size(), (size_t) (3 * viewRows + 50));
        expectRowsShowTheirSections (made);
    }
}

TEST_F (LongSongTab, ARowFarDownActsOnItsOwnSection)
{
    auto& c = longSong();
    scrollTo (15000);

    c.draftRows.rows[15002].chords->setText ("C G", true);
    ASSERT_TRUE (pumpUntil ([&] { return sections()[15002].chords == "C G"; }));
    EXPECT_EQ (c.draftRows.rows[15002].bars->getText(), utf8 ("2 ölçü"));

    // Taking out section 15001 moves each later one up by one, so S15002 now has that index and
    // the row there must show it. The row can be read at all only if it still has widgets, which
    // means the view did not jump.
    c.draftRows.rows[15001].remove->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.draftRows.rows.size() == sectionCount - 1; }));
    EXPECT_EQ (sections()[15001].name, "S15002");
    EXPECT_EQ (sections()[15000].name, "S15000");
    EXPECT_EQ (c.draftRows.rows[15001].name->getText(), "S15002") << "the view stays where it was";
}

TEST_F (LongSongTab, ARowBeingTypedInKeepsItsEditorWhenScrolledAway)
{
    auto& c = longSong();
    c.addToDesktop (0);
    c.setVisible (true);
    scrollTo (5000);
    auto* editor = c.draftRows.rows[5001].chords.get();
    ASSERT_NE (editor, nullptr);
    editor->grabKeyboardFocus();
    ASSERT_TRUE (editor->hasKeyboardFocus (false));

    scrollTo (12000);
    EXPECT_EQ (c.draftRows.rows[5001].chords.get(), editor);
    // Being focused is what spares row 5001; the row next to it is dropped like the others out of
    // view.
    EXPECT_EQ (c.draftRows.rows[5000].chords.get(), nullptr) << "its neighbours go";
    EXPECT_TRUE (editor->hasKeyboardFocus (false));

    const auto typed = editor->getText() + "x";
    editor->moveCaretToEnd();
    c.getPeer()->handleKeyPress (juce::KeyPress ('x', 0, 'x'));
    ASSERT_TRUE (pumpUntil ([&] { return sections()[5001].chords == typed; }));

    scrollTo (5000);
    // Scrolling back must reuse the kept editor. A second one made for the same row would lose the
    // focus and the caret.
    EXPECT_EQ (c.draftRows.rows[5001].chords.get(), editor);
    EXPECT_EQ (editor->getText(), typed);
    c.removeFromDesktop();
}

// Tab and Shift+Tab as the window delivers them, with the focus changes they post.
class SongTabKeys : public LongSongTab
{
protected:
    PlexaComponent& longSongOnScreen (size_t count = sectionCount)
    {
        auto& c = longSong (count);
        c.addToDesktop (0);
        c.setVisible (true);
        auto* peer = c.getPeer();
        // The window system grants the focus in its own time, so the request is repeated on each
        // poll. EXPECT is used because ASSERT cannot return from a function that has a return
        // value.
        EXPECT_TRUE (pumpUntil ([peer] {
            peer->grabFocus();
            return peer->isFocused();
        }, 10000));
        // The window's focus event came with that answer. Handled after a test has
        // focused a row, it would take the focus from the row and give it to the window.
        c.windowEvents.wakeIfEventsWait();
        EXPECT_TRUE (pumpUntil ([&c] { return c.hasKeyboardFocus (false); }, 10000));
        pumpFor (300);
        return c;
    }

    void TearDown() override
    {
        if (component != nullptr)
            component->removeFromDesktop();
        LongSongTab::TearDown();
    }

    // Sends one Tab through the peer and then runs what it posted, so the focus has settled when
    // the caller asks for it.
    void press (bool shift)
    {
        const juce::ModifierKeys mods (shift ? juce::ModifierKeys::shiftModifier : 0);
        component->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, mods, 0));
        runPosted();
    }

    // Where the focus is: "chords 12" for a row's widget ("name 12" also while the
    // name is being edited), else the focused component's name.
    juce::String focus()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr)
            return "nothing";
        const auto& rows = component->draftRows.rows;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& row = rows[i];
            // One pointer is enough to tell that a row has no widgets, because all four come and
            // go together.
            if (row.name == nullptr)
                continue;
            const std::pair<juce::Component*, const char*> widgets[] = {
                { row.name.get(), "name" }, { row.chords.get(), "chords" }, { row.bars.get(), "bars" },
                { row.remove.get(), "remove" },
            };
            for (const auto& [widget, what] : widgets)
                if (widget == focused || widget->isParentOf (focused))
                    return juce::String (what) + " " + juce::String ((int) i);
        }
        return focused->getName();
    }

    // The focused widget lies wholly inside the part of the rows that the view shows.
    bool focusIsInView()
    {
        auto& view = component->draftViewport;
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || ! component->draftRows.isParentOf (focused))
            return false;
        // The view area is given in the coordinates of the rows component, so the widget's bounds
        // are converted to the same before the comparison.
        const auto area = component->draftRows.getLocalArea (focused, focused->getLocalBounds());
        return view.getViewArea().contains (area);
    }

    static juce::String place (const char* what, size_t row) { return juce::String (what) + " " + juce::String ((int) row); }
};

TEST_F (SongTabKeys, TabAndShiftTabWalkEveryRowInOrderAndTheViewFollowsTheFocus)
{
    auto& c = longSongOnScreen();
    c.draftRows.rows[0].chords->grabKeyboardFocus();
    ASSERT_EQ (focus(), "chords 0");

    // Far past the rows that had widgets when the walk began.
    const size_t lastRow = 120;
    // Each turn takes three Tabs: from the chords to the row's button, to the next name, to its
    // chords. The bars label is no stop. The loop ends on the chords of row 120.
    for (size_t row = 0; row < lastRow; ++row)
    {
        press (false);
        ASSERT_EQ (focus(), place ("remove", row));
        EXPECT_TRUE (focusIsInView()) << focus();
        press (false);
        ASSERT_EQ (focus(), place ("name", row + 1));
        EXPECT_TRUE (focusIsInView()) << focus();
        press (false);
        ASSERT_EQ (focus(), place ("chords", row + 1));
        EXPECT_TRUE (focusIsInView()) << focus();
    }

    // Scrolled far away, the focused row keeps its widgets but its neighbours go: the keys still find them.
    scrollTo (15000);
    ASSERT_EQ (c.draftRows.rows[lastRow + 1].name, nullptr);
    press (false);
    EXPECT_EQ (focus(), place ("remove", lastRow));
    press (false);
    EXPECT_EQ (focus(), place ("name", lastRow + 1));
    EXPECT_TRUE (focusIsInView()) << "the view comes back to the focus";

    // The test compares before it decrements, so the body sees rows 120 down to 0 without an
    // unsigned wrap at the end.
    for (size_t row = lastRow + 1; row-- > 0;)
    {
        press (true);
        ASSERT_EQ (focus(), place ("remove", row));
        EXPECT_TRUE (focusIsInView()) << focus();
        press (true);
        ASSERT_EQ (focus(), place ("chords", row));
        press (true);
        ASSERT_EQ (focus(), place ("name", row));
        EXPECT_TRUE (focusIsInView()) << focus();
    }
    // The first name starts at pixel 2, yet the view returns to 0, so the margin above the first
    // row is visible again.
    EXPECT_EQ (c.draftViewport.getViewPositionY(), 0);
    EXPECT_EQ (sections().size(), sectionCount) << "walking changed nothing";
    EXPECT_EQ (sections()[lastRow].name, "S" + juce::String ((int) lastRow));
}

TEST_F (SongTabKeys, TheRowsAreEnteredAtTheirEndsAndLeftForTheButtonsAfterThem)
{
    auto& c = longSongOnScreen();
    const auto lastRow = sectionCount - 1;

    // From the button after the rows back to the last row, wherever the view is.
    c.addDraftSectionButton.grabKeyboardFocus();
    // The view is at the top and the last row has no widgets yet. The key has to bring that row
    // into view and make them before it can give it the focus.
    press (true);
    EXPECT_EQ (focus(), place ("remove", lastRow));
    EXPECT_TRUE (focusIsInView());
    press (true);
    EXPECT_EQ (focus(), place ("chords", lastRow));
    press (false);
    press (false);
    EXPECT_EQ (focus(), c.addDraftSectionButton.getName()) << "past the last row, the buttons";
    press (false);
    EXPECT_EQ (focus(), c.saveButton.getName());

    // From what lies before the rows into the first row, wherever the view is.
    scrollTo (10000);
    // The viewport itself can hold the focus and comes just before the rows. Tab from it goes to
    // row 0, even though the view is at row 10000, and Shift+Tab from there returns to it.
    c.draftViewport.grabKeyboardFocus();
    press (false);
    EXPECT_EQ (focus(), place ("name", 0));
    EXPECT_TRUE (focusIsInView());
    press (true);
    EXPECT_TRUE (c.draftViewport.hasKeyboardFocus (false)) << focus();
    EXPECT_EQ (sections().size(), sectionCount);
}

TEST_F (SongTabKeys, ARenameOrARemovalKeepsTheFocusAtItsPlaceInTheRows)
{
    auto& c = longSongOnScreen();

    // Tab ends the name's edit and moves on; the rows rebuilt for the new name keep it there.
    auto* label = c.draftRows.rows[5].name.get();
    label->grabKeyboardFocus();
    label->showEditor();
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    label->getCurrentTextEditor()->setText ("Fill1");
    press (false);
    ASSERT_TRUE (pumpUntil ([&] { return sections()[5].name == "Fill1" && c.draftRows.rows[5].name->getText() == "Fill1"; }));
    // The rebuild for the new name can post focus changes of its own, so these run before the
    // focus is checked.
    runPosted();
    EXPECT_EQ (focus(), place ("chords", 5));
    press (false);
    EXPECT_EQ (focus(), place ("remove", 5)) << "Tab goes on from there";

    // Removing a row by keyboard leaves the focus on the same place, now the next section's.
    const auto nextName = sections()[6].name;
    c.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return sections().size() == sectionCount - 1; }));
    runPosted();
    EXPECT_EQ (sections()[5].name, nextName);
    EXPECT_EQ (focus(), place ("remove", 5));
}

TEST_F (SongTabKeys, TabFromANameBeingEditedFarFromTheViewGoesOnInTheRows)
{
    const std::pair<bool, const char*> cases[] = { { false, "remove 4" }, { true, "chords 5" } };
    for (const auto& [forwards, expected] : cases)
    {
        SCOPED_TRACE (forwards ? "Tab" : "Shift+Tab");
        auto& c = longSongOnScreen();
        c.draftRows.rows[4].chords->grabKeyboardFocus();
        press (false);
        // The second Tab arrives at the name of row 5 and opens its editor with the old name
        // selected, so the X typed next replaces it instead of adding to it.
        press (false);
        ASSERT_NE (c.draftRows.rows[5].name->getCurrentTextEditor(), nullptr) << focus();
        c.getPeer()->handleKeyPress (juce::KeyPress ('X', 0, 'X'));

        // The row being edited keeps its widgets; the rows beside it go.
        scrollTo (15000);
        ASSERT_EQ (c.draftRows.rows[4].name, nullptr);
        ASSERT_TRUE (c.draftRows.rows[5].name->isBeingEdited());

        // Going back leads to row 4, which has no widgets at this moment, so they must be made
        // first. Going on leads to the chords of row 5, which kept its widgets but is out of view.
        // In both cases leaving the name also stores it.
        press (! forwards);
        EXPECT_EQ (focus(), juce::String (expected));
        EXPECT_TRUE (focusIsInView()) << "the view comes back to the focus";
        ASSERT_TRUE (pumpUntil ([&] { return sections()[5].name == "X"; })) << "leaving the name ends its edit";
        // TearDown sees just the last component, so each turn takes its own window off the
        // desktop.
        component->removeFromDesktop();
        component.reset();
    }
}

TEST_F (SongTabKeys, RemovingTheLastRowByKeyboardLeavesTheFocusOnTheRowNowLastOrOnTheAddButton)
{
    // The cast gives both values one type, which the braced list needs. With one section, the
    // removal leaves no row to hold the focus, and it must go to the add button.
    for (const size_t count : { sectionCount, (size_t) 1 })
    {
        SCOPED_TRACE (count);
        auto& c = longSongOnScreen (count);
        c.addDraftSectionButton.grabKeyboardFocus();
        press (true);
        ASSERT_EQ (focus(), place ("remove", count - 1));

        c.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([&] { return sections().size() == count - 1; }));
        runPosted();
        if (count > 1)
        {
            // With 20000 sections the focus was on row 19999; after the removal the last row is
            // 19998, so the same place no longer exists and the focus moves up by one.
            EXPECT_EQ (focus(), place ("remove", count - 2));
            EXPECT_TRUE (focusIsInView());
            press (false);
            EXPECT_EQ (focus(), c.addDraftSectionButton.getName()) << "Tab goes on past the rows, not to the first";
        }
        else
        {
            EXPECT_EQ (focus(), c.addDraftSectionButton.getName());
            c.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            EXPECT_TRUE (pumpUntil ([&] { return sections().size() == 1; })) << "Return there makes a new row";
        }
        component->removeFromDesktop();
        component.reset();
    }
}

} // namespace
} // namespace plexa::test
