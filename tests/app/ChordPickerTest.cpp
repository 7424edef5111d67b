/*
 * Tests the chord picker and the section menu at two levels: first alone, through captions,
 * bounds, callbacks and menu items, then inside the main component, where a choice must change the
 * sections. Clicks and pop-up windows are handled by the message loop, so the tests pump it until
 * the expected state appears. The section data in arr is shared and is reached under its lock.
 * Section contents are compared as "beat:name" text with four beats to the bar, so a chord at beat
 * 8 opens the third bar.
 */
#include "app/views/SectionMenu.h"
#include "tests/app/ChordQueueSupport.h"

#include <vector>

namespace plexa::test
{
namespace
{

// A call-out is a desktop window of its own, so it is looked for among the desktop's components. A
// null result is how the tests see that the picker has closed.
juce::CallOutBox* openCallOut()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}

// Gives null both when no call-out is open and when the open one holds no picker.
ChordPicker* openPicker()
{
    if (auto* box = openCallOut())
        for (auto* child : box->getChildren())
            if (auto* picker = dynamic_cast<ChordPicker*> (child))
                return picker;
    return nullptr;
}

// The caption must match in full, so "7" does not find "m7". The callers use the result at once,
// so a caption that is not there would crash the test.
juce::TextButton* buttonWithText (std::vector<std::unique_ptr<juce::TextButton>>& buttons, const char* text)
{
    for (auto& button : buttons)
        if (button->getButtonText() == text)
            return button.get();
    return nullptr;
}

// Which root and which type buttons are lit, as "root/type" captions.
juce::String litButtons (ChordPicker& picker)
{
    // Roots are collected before types. Any extra lit button would add a further part, so
    // comparing with "A/m7" also proves that exactly one of each is lit.
    juce::StringArray lit;
    for (auto& button : picker.rootButtons)
        if (button->getToggleState())
            lit.add (button->getButtonText());
    for (auto& button : picker.typeButtons)
        if (button->getToggleState())
            lit.add (button->getButtonText());
    return lit.joinIntoString ("/");
}

TEST (ChordPickerPanel, HasItsButtonsInPlaceAndLightsTheChord)
{
    // Root 9 counts semitones up from C and gives A. The type number is not the place of its
    // button: type 8 lights "m7", which is typeButtons[3].
    ChordPicker picker (9, 8, false);
    EXPECT_EQ (picker.getWidth(), 260);
    EXPECT_EQ (picker.getHeight(), 266);
    ASSERT_EQ (picker.rootButtons.size(), 12u);
    ASSERT_EQ (picker.typeButtons.size(), 16u);
    EXPECT_EQ (picker.rootButtons[1]->getButtonText(), "C#");
    EXPECT_EQ (picker.typeButtons[3]->getButtonText(), "m7");
    EXPECT_EQ (litButtons (picker), "A/m7");
    EXPECT_FALSE (picker.insertButton.isEnabled());
    // The third argument decides whether inserting is possible, as the two pickers here differ in
    // it.
    EXPECT_TRUE (ChordPicker (0, 0, true).insertButton.isEnabled());
    EXPECT_EQ (picker.deleteButton.getButtonText(), "Akoru Sil");
    EXPECT_EQ (picker.closeButton.getButtonText(), "Kapat");
    EXPECT_EQ (picker.insertButton.getButtonText(), "Araya ekle");

    struct Place
    {
        const char* what;
        juce::Component& button;
        juce::Rectangle<int> bounds;
    };
    // Buttons stand six to a row, 40 apart across and 29 down. The last type, index 15, is in the
    // third row at column 3: x is 8 + 3 * 40 = 128 and y is 72 + 2 * 29 = 130.
    const Place places[] = {
        { "first root", *picker.rootButtons[0], { 8, 8, 37, 26 } },
        { "seventh root starts the second row", *picker.rootButtons[6], { 8, 37, 37, 26 } },
        { "last root", *picker.rootButtons[11], { 208, 37, 37, 26 } },
        { "first type", *picker.typeButtons[0], { 8, 72, 37, 26 } },
        { "last type, fourth of the third row", *picker.typeButtons[15], { 128, 130, 37, 26 } },
        { "delete", picker.deleteButton, { 8, 167, 120, 26 } },
        { "close", picker.closeButton, { 132, 167, 120, 26 } },
        { "insert", picker.insertButton, { 8, 197, 244, 26 } },
    };
    for (const auto& place : places)
        EXPECT_EQ (place.button.getBounds(), place.bounds) << place.what;

    // Smaller than its content: nothing gets a negative size.
    picker.setSize (10, 10);
    for (auto* child : picker.getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
}

TEST (ChordPickerPanel, EachClickReportsTheCurrentRootAndType)
{
    ChordPicker picker (0, 0, true);
    std::vector<std::pair<int, int>> picks;
    juce::StringArray events;
    picker.onPick = [&] (int root, int type) { picks.emplace_back (root, type); };
    picker.onDelete = [&] { events.add ("delete"); };
    picker.onClose = [&] { events.add ("close"); };
    picker.onInsert = [&] { events.add ("insert"); };

    // Each click replaces one half of the chord and keeps the other: D gives root 2 with type 0,
    // dim7 keeps the 2 and gives type 9, and B keeps the 9 and gives root 11.
    buttonWithText (picker.rootButtons, "D")->triggerClick();
    buttonWithText (picker.typeButtons, "dim7")->triggerClick();
    buttonWithText (picker.rootButtons, "B")->triggerClick();
    picker.deleteButton.triggerClick();
    picker.insertButton.triggerClick();
    picker.closeButton.triggerClick();
    // triggerClick only posts the click. Clicks arrive in the order they were posted, so once the
    // three later events are in, the picks made before them are in as well.
    pumpUntil ([&] { return events.size() == 3; });

    const std::vector<std::pair<int, int>> expected { { 2, 0 }, { 2, 9 }, { 11, 9 } };
    EXPECT_EQ (picks, expected);
    EXPECT_EQ (litButtons (picker), "B/dim7");
    EXPECT_EQ (events.joinIntoString (" "), "delete insert close");
}

using ChordPickerPopup = ChordQueueTest;

TEST_F (ChordPickerPopup, OpensOnTheCellsChordAndPlacesEveryPickWhileStayingOpen)
{
    auto& c = makeOnChordsTab();
    // C*2 fills two bars of four beats, so Am7 starts at beat 8.
    setSections ({ { "MainA", "C*2 Am7", false } });
    const auto changes = changesOf (0);
    ASSERT_EQ (changes.size(), 2u);

    c.showChordPicker (0, changes[1].beat, &changes[1], { 400, 300 });
    ASSERT_TRUE (pumpUntil ([] { return openPicker() != nullptr; }));
    // The pointer is kept through the picks below and compared later with a new search, which
    // shows that the picker was not closed and opened again.
    auto* picker = openPicker();
    EXPECT_EQ (litButtons (*picker), "A/m7");
    EXPECT_FALSE (picker->insertButton.isEnabled()) << "the clipboard is empty";

    // Only the root is picked, so the m7 of the cell stays and Am7 becomes Em7 at the same beat.
    buttonWithText (picker->rootButtons, "E")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return describeChanges (0) == "0:C 8:Em7"; })) << describeChanges (0);
    buttonWithText (picker->typeButtons, "7")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return describeChanges (0) == "0:C 8:E7"; })) << describeChanges (0);
    EXPECT_EQ (openPicker(), picker) << "picking keeps the picker open";

    picker->closeButton.triggerClick();
    // Closing is finished by the message loop too, so the section is read only after the window
    // has gone.
    ASSERT_TRUE (pumpUntil ([] { return openCallOut() == nullptr; }));
    EXPECT_EQ (describeChanges (0), "0:C 8:E7") << "closing changes nothing";
}

TEST_F (ChordPickerPopup, AnEmptyCellStartsFromThePlayersLastChord)
{
    auto& c = makeOnChordsTab();
    setSections ({ { "MainA", "C*2", false } });
    {
        // The lock is held only for these two assignments and is free again before the picker
        // opens.
        const juce::ScopedLock sl (c.arr.lock);
        c.arr.lastRoot = 5;
        c.arr.lastType = 1;
    }
    // A null change stands for a cell without a chord of its own. Beat 5 is the second beat of the
    // second bar.
    c.showChordPicker (0, 5, nullptr, { 400, 300 });
    ASSERT_TRUE (pumpUntil ([] { return openPicker() != nullptr; }));
    auto* picker = openPicker();
    EXPECT_EQ (litButtons (*picker), "F/min");

    // The type is still the remembered minor, so picking G places Gm. It lands at beat 5 itself,
    // not at the start of the bar, and the C at beat 0 stays.
    buttonWithText (picker->rootButtons, "G")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return describeChanges (0) == "0:C 5:Gm"; })) << describeChanges (0);

    // The cell was empty when the picker opened, so this also shows that delete works on a chord
    // placed since then.
    picker->deleteButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return openCallOut() == nullptr; })) << "delete closes the picker";
    EXPECT_EQ (describeChanges (0), "0:C");
}

TEST_F (ChordPickerPopup, InsertPutsTheClipboardAtTheFirstBeatOfTheCellsBar)
{
    auto& c = makeOnChordsTab();
    setSections ({ { "MainA", "C*2", false }, { "MainB", "F G", false } });
    // Copies just the first bar of the second section, the F.
    c.arr.copyBars (1, 0, 0);
    // Taken before the insert, to show at the end that the section copied from did not change.
    const auto copied = describeChanges (1);

    c.showChordPicker (0, 6, nullptr, { 400, 300 });
    ASSERT_TRUE (pumpUntil ([] { return openPicker() != nullptr; }));
    auto* picker = openPicker();
    ASSERT_TRUE (picker->insertButton.isEnabled());
    picker->insertButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return openCallOut() == nullptr; })) << "insert closes the picker";

    // The bar of beat 6 starts at beat 4: the copied bar comes in there.
    EXPECT_EQ (describeChanges (0), "0:C 4:F 8:C");
    // The two bars of C are split around the new bar: C at 0, F at 4, and C again at 8 for the
    // rest, which makes 2 + 1 = 3 bars.
    EXPECT_EQ (c.arr.analyseSection (0).bars, 3);
    EXPECT_EQ (describeChanges (1), copied);
}

//==============================================================================
struct MenuEntry
{
    // A plain copy of the item fields that the test compares, so the checks do not depend on the
    // menu iterator.
    int id;
    juce::String text;
    bool enabled, ticked, separator, header;
};

std::vector<MenuEntry> walk (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // next() has to be called before the first getItem(), as the iterator starts in front of the
    // first item.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator,
                             item.isSectionHeader });
    }
    return entries;
}

TEST (SectionMenu, ListsItsItemsWithTicksAndDisabledPastes)
{
    struct Case
    {
        const char* name;
        bool clipboard;
        int tickedId; // 0: none
    };
    // A ticked id is 100 plus the place of the name in sectionChoices, so MainB at place 4 gives
    // 104. With 0 no entry may be ticked, since the ids of the choices start at 100.
    const Case cases[] = {
        { "MainB", true, 104 },
        { "Ending3", false, 114 },
        { "Intro", true, 100 },
        { "Nakarat", false, 0 }, // a name from a song file
        { "mainb", true, 0 },    // the tick needs the exact name
    };
    for (const auto& tc : cases)
    {
        const auto entries = walk (buildSectionMenu (tc.name, tc.clipboard));
        // Four commands, then two separators and a heading, then fifteen section names: 22
        // entries.
        ASSERT_EQ (entries.size(), 4u + 3u + 15u) << tc.name;

        EXPECT_EQ (entries[0].id, 1);
        EXPECT_EQ (entries[0].text, utf8 ("Cihazı bu bölüme geçir  [") + tc.name + "]");
        EXPECT_TRUE (entries[0].enabled);
        EXPECT_TRUE (entries[1].separator);
        EXPECT_EQ (entries[2].id, 2);
        EXPECT_EQ (entries[2].text, utf8 ("Bölümün tamamını panoya kopyala"));
        EXPECT_TRUE (entries[2].enabled);
        EXPECT_EQ (entries[3].id, 3);
        EXPECT_EQ (entries[3].text, utf8 ("Yapıştır: panoyu bölümün SONUNA ekle"));
        EXPECT_EQ (entries[3].enabled, tc.clipboard) << tc.name;
        EXPECT_EQ (entries[4].id, 4);
        EXPECT_EQ (entries[4].text, utf8 ("Yapıştır: bölüm içeriğini panoyla DEĞİŞTİR"));
        EXPECT_EQ (entries[4].enabled, tc.clipboard) << tc.name;
        EXPECT_TRUE (entries[5].separator);
        EXPECT_TRUE (entries[6].header);
        EXPECT_EQ (entries[6].text, utf8 ("Bölümü değiştir"));

        for (int i = 0; i < 15; ++i)
        {
            // Seven entries come before the first name, so name i is at 7 + i with id 100 + i.
            const auto& entry = entries[(size_t) (7 + i)];
            EXPECT_EQ (entry.id, 100 + i);
            EXPECT_EQ (entry.text, sectionChoices[(size_t) i]);
            EXPECT_TRUE (entry.enabled);
            EXPECT_EQ (entry.ticked, entry.id == tc.tickedId) << tc.name << " " << entry.text;
        }
    }
}

using SectionMenuActions = ChordQueueTest;

TEST_F (SectionMenuActions, SwitchingSetsTheStartAndWhileFollowingTheCurrentSection)
{
    // The last field is the expected current section. It moves to the chosen section 2 only when
    // playing and following are both on, while the start moves in all four cases.
    struct Case
    {
        bool playing, follow;
        int arrIdx;
    };
    const Case cases[] = {
        { false, false, 0 },
        { true, false, 0 },
        { false, true, 0 },
        { true, true, 2 },
    };
    for (const auto& tc : cases)
    {
        auto& c = makeOnChordsTab();
        setSections ({ { "Intro", "C", false }, { "MainA", "C", false }, { "MainB", "F", false } });
        {
            const juce::ScopedLock sl (c.arr.lock);
            c.arr.playing = tc.playing;
            c.arr.follow = tc.follow;
            c.arr.arrIdx = 0;
            // Any value other than -1 would do. It makes the reset checked below visible.
            c.arr.lastArmedIdx = 5;
        }
        c.sectionMenuChosen (2, sectionMenuSwitchDevice);

        const juce::ScopedLock sl (c.arr.lock);
        EXPECT_EQ (c.arr.startIdx, 2);
        EXPECT_EQ (c.arr.arrIdx, tc.arrIdx) << tc.playing << tc.follow;
        EXPECT_EQ (c.arr.lastArmedIdx, -1);
        EXPECT_EQ (c.arr.activeKind, (int) SectionKind::Main) << "the device is switched to MainB";
        // Variations count from zero, so the B of MainB is 1.
        EXPECT_EQ (c.arr.activeVariation, 1);
    }
}

TEST_F (SectionMenuActions, ItemsEditTheSectionAndDismissingChangesNothing)
{
    auto& c = makeOnChordsTab();
    const std::vector<SectionRow> start { { "MainA", "Am*2 F G", false }, { "Nakarat", "C G", true } };

    struct Case
    {
        const char* what;
        // Id 0 is not negative, so the dismissed case goes to section 1.
        std::vector<int> ids; // chosen in order, on section 1 unless negative (then section 0)
        std::vector<SectionRow> expected;
    };
    const Case cases[] = {
        { "dismissed", { 0 }, start },
        { "an unknown id", { 99, 115, 5 }, start },
        { "rename to MainC", { 100 + 5 }, { start[0], { "MainC", "C G", true } } },
        { "copy then paste at the end", { -2, 3 }, {} },
        { "copy then replace", { -2, 4 }, {} },
    };
    for (const auto& tc : cases)
    {
        setSections (start);
        {
            const juce::ScopedLock sl (c.arr.lock);
            // Emptied in each round, so a paste can only use what its own case copied.
            c.arr.clipboard = {};
        }
        for (const int id : tc.ids)
            c.sectionMenuChosen (id < 0 ? 0 : 1, std::abs (id));

        // Held while describeChanges takes the same lock again below. That works because a
        // juce::CriticalSection may be entered repeatedly by the thread that owns it.
        const juce::ScopedLock sl (c.arr.lock);
        if (! tc.expected.empty())
        {
            EXPECT_TRUE (c.arr.sections == tc.expected) << tc.what;
            continue;
        }
        ASSERT_EQ (c.arr.sections.size(), 2u) << tc.what;
        EXPECT_EQ (c.arr.sections[0], start[0]) << tc.what;
        const auto bars = c.arr.analyseSection (1).bars;
        if (tc.ids.back() == 3)
        {
            // "C G" is two bars, so the pasted section starts at beat 8. Its Am lasts two bars to
            // beat 16, followed by F at 16 and G at 20.
            EXPECT_EQ (bars, 2 + 4) << tc.what;
            EXPECT_EQ (describeChanges (1), "0:C 4:G 8:Am 16:F 20:G");
        }
        else
        {
            EXPECT_EQ (bars, 4) << tc.what;
            EXPECT_EQ (describeChanges (1), describeChanges (0));
        }
    }

    c.sectionMenuChosen (0, sectionMenuCopySection);
    const juce::ScopedLock sl (c.arr.lock);
    EXPECT_TRUE (c.arr.clipboard.valid);
    // None of the cases changed section 0, so the copy is its four bars of four beats.
    EXPECT_EQ (c.arr.clipboard.beats, 16);
}

TEST_F (SectionMenuActions, SwitchingASectionThatIsGoneDoesNothing)
{
    auto& c = makeOnChordsTab();
    setSections ({ { "MainA", "C", false } });
    // Index 3 lies past the only section, as when a section is removed while its menu is open.
    // Neither the start nor the active kind may move.
    c.sectionMenuChosen (3, sectionMenuSwitchDevice);
    const juce::ScopedLock sl (c.arr.lock);
    EXPECT_EQ (c.arr.startIdx, 0);
    EXPECT_EQ (c.arr.activeKind, -1);
}

TEST_F (SectionMenuActions, TheShownMenuClosingByItselfChangesNothing)
{
    auto& c = makeOnChordsTab();
    c.addToDesktop (0);
    c.setVisible (true);
    setSections ({ { "MainA", "Am F", false } });

    c.showSectionMenu (5, { 300, 300 });
    // dismissAllActiveMenus returns whether there was a menu to close, so false proves that none
    // was opened.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "no menu for a section that is not there";

    c.showSectionMenu (0, { 300, 300 });
    // On a bare X server the menu closes at once with no choice.
    pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }, 3000);
    // Leaves time for a result that is delivered after the menu has closed, so a wrong edit would
    // be seen below.
    pumpFor (100);
    const juce::ScopedLock sl (c.arr.lock);
    EXPECT_EQ (c.arr.sections[0], (SectionRow { "MainA", "Am F", false }));
    EXPECT_EQ (c.arr.startIdx, 0);
}

} // namespace
} // namespace plexa::test
