// Keys as a real key press delivers them: to the window's peer, which hands
// them to the focused component and up through its parents.

#include "tests/app/WindowTestSupport.h"

#include "app/PlexaApp.h"

namespace plexa::test
{
namespace
{

class KeyboardFocus : public PlexaComponentTest
{
protected:
    void TearDown() override
    {
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        PlexaComponentTest::TearDown();
    }

    // The main window as the application opens it, given the focus the way a
    // window manager gives it once the window is mapped.
    PlexaComponent& showInWindow()
    {
        auto& c = make();
        window = std::make_unique<PlexaApp::Window> ("focus", palette::bg, juce::DocumentWindow::allButtons, true);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (&c, true);
        window->setVisible (true);

        auto* peer = window->getPeer();
        EXPECT_NE (peer, nullptr);
        EXPECT_TRUE (pumpUntil ([peer] {
            peer->grabFocus();
            return peer->isFocused();
        }, 10000));
        runPosted();
        return c;
    }

    bool pressViaPeer (const juce::KeyPress& key)
    {
        const bool used = window->getPeer()->handleKeyPress (key);
        runPosted();
        return used;
    }

    bool pressSpace() { return pressViaPeer (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys(), ' ')); }

    std::unique_ptr<PlexaApp::Window> window;
};

TEST_F (KeyboardFocus, SpacePlaysAsSoonAsTheWindowIsShown)
{
    auto& c = showInWindow();
    ASSERT_TRUE (pumpUntil ([&c] { return c.hasKeyboardFocus (false); }));

    EXPECT_TRUE (pressSpace());
    EXPECT_TRUE (c.arr.playing);
    EXPECT_EQ (c.playButton.getButtonText(), utf8 ("▶ Çalıyor"));
    EXPECT_TRUE (pressSpace());
    EXPECT_FALSE (c.arr.playing);

    // Shift+Space is not the play key: nothing uses it.
    EXPECT_FALSE (pressViaPeer (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ')));
    EXPECT_FALSE (c.arr.playing);
}

TEST_F (KeyboardFocus, ATextEditorTakesSpaceAndAfterItLetsGoSpacePlaysAgain)
{
    auto& c = showInWindow();
    c.tabs.setCurrentTabIndex (2);
    runPosted();
    c.songNameEditor.grabKeyboardFocus();
    ASSERT_TRUE (c.songNameEditor.hasKeyboardFocus (false));

    EXPECT_TRUE (pressSpace());
    EXPECT_EQ (c.songNameEditor.getText(), " ");
    EXPECT_FALSE (c.arr.playing);

    // The editor gives the focus away: the keys come back here.
    c.songNameEditor.giveAwayKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&c] { return c.hasKeyboardFocus (false); }));
    EXPECT_TRUE (pressSpace());
    EXPECT_TRUE (c.arr.playing);
    EXPECT_EQ (c.songNameEditor.getText(), " ");

    // The editor's page is put away while it has the focus: the keys reach this
    // component, directly or through the child that took the focus.
    c.songNameEditor.grabKeyboardFocus();
    c.tabs.setCurrentTabIndex (0);
    ASSERT_TRUE (pumpUntil ([&c] { return ! c.songNameEditor.hasKeyboardFocus (false); }));
    runPosted();
    EXPECT_TRUE (c.hasKeyboardFocus (true));
    EXPECT_TRUE (pressSpace());
    EXPECT_FALSE (c.arr.playing);
}

TEST_F (KeyboardFocus, ATabChosenOnItsBarLeavesSpaceToPlayAndStop)
{
    auto& c = showInWindow();
    ASSERT_TRUE (pumpUntil ([&c] { return c.hasKeyboardFocus (false); }));

    const std::vector<juce::TextEditor*> editors { &c.sheetEditor, &c.chordEntry, &c.songNameEditor, &c.songKeyEditor,
                                                   &c.songTempoEditor, &c.songStyleEditor };
    juce::StringArray textsBefore;
    for (auto* editor : editors)
        textsBefore.add (editor->getText());

    auto& bar = c.tabs.getTabbedButtonBar();
    for (int tab : { 1, 2, 3, 0 })
    {
        bar.getTabButton (tab)->triggerClick();
        ASSERT_TRUE (pumpUntil ([&c, tab] { return c.tabs.getCurrentTabIndex() == tab; }));
        runPosted();

        const bool wasPlaying = c.arr.playing;
        EXPECT_TRUE (pressSpace()) << "tab " << tab;
        EXPECT_NE (c.arr.playing, wasPlaying) << "tab " << tab;
    }

    for (size_t i = 0; i < editors.size(); ++i)
        EXPECT_EQ (editors[i]->getText(), textsBefore[(int) i]) << "editor " << i;
}

} // namespace
} // namespace plexa::test
