// Keys as a real key press delivers them: to the window's peer, which hands
// them to the focused component and up through its parents.

#include "tests/app/WindowTestSupport.h"

#include "app/PlexaApp.h"
#include "lumo/DarkLook.h"

#include <set>
#include <typeinfo>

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

// The look installed as the default, as the application does, for one test.
struct ScopedDefaultLook
{
    explicit ScopedDefaultLook (juce::LookAndFeel& look) { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

// Pixels of the focus colour in a part of the window's picture; the toggled
// outline at 0.8 counts too, which does not change when the focus moves.
int cyanPixelsIn (juce::Component& content, juce::Rectangle<int> area)
{
    const auto image = content.createComponentSnapshot (area, true, 1.0f);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getRed() < 40 && p.getGreen() > 0xf2 - 40 && p.getBlue() > 0xfe - 40)
                ++count;
        }
    return count;
}

// Where a component shows in the content: its bounds clipped by every parent.
juce::Rectangle<int> visibleAreaIn (juce::Component& content, juce::Component& component)
{
    auto area = content.getLocalArea (&component, component.getLocalBounds());
    for (auto* parent = component.getParentComponent(); parent != nullptr && parent != &content;
         parent = parent->getParentComponent())
        area = area.getIntersection (content.getLocalArea (parent, parent->getLocalBounds()));
    return area;
}

TEST_F (KeyboardFocus, EveryWidgetTabReachesShowsACyanOutlineThatGoesWithTheFocus)
{
    lumo::DarkLook look;
    const ScopedDefaultLook installed (look);
    auto& c = showInWindow();
    ASSERT_TRUE (pumpUntil ([&c] { return c.hasKeyboardFocus (false); }));
    // A song row, so that the rows' widgets are reached too.
    click (c.addDraftSectionButton);

    const std::vector<juce::Component*> pages { &c.sectionsPage, &c.chordsPage, &c.songPage, &c.logPage };
    std::set<juce::Component*> seen;
    juce::StringArray bare;

    for (int tab = 0; tab < (int) pages.size(); ++tab)
    {
        c.tabs.setCurrentTabIndex (tab);
        runPosted();
        auto& page = *pages[(size_t) tab];
        page.grabKeyboardFocus();

        struct Stop
        {
            juce::String name;
            juce::Rectangle<int> area;
            int cyanWithFocus;
        };
        std::vector<Stop> stops;
        juce::Component* firstStop = nullptr;
        for (int step = 0; step < 200; ++step)
        {
            pressViaPeer (juce::KeyPress (juce::KeyPress::tabKey));
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (focused, nullptr);
            // The window, its content and the page hold the focus where no widget does.
            if (focused == window.get() || focused == &c || std::find (pages.begin(), pages.end(), focused) != pages.end())
                continue;
            if (focused == firstStop)
                break;
            if (firstStop == nullptr)
                firstStop = focused;
            if (! seen.insert (focused).second)
                continue;

            auto* shown = focused;
            // The timeline shows its focus on the view that scrolls it.
            if (auto* view = focused->findParentComponentOfClass<juce::Viewport>();
                view != nullptr && view->getViewedComponent() == focused)
                shown = view;
            const auto area = visibleAreaIn (c, *shown).expanded (2).getIntersection (c.getLocalBounds());
            stops.push_back ({ juce::String (typeid (*focused).name()) + " '" + focused->getName() + "' on tab "
                                   + juce::String (tab),
                               area, cyanPixelsIn (c, area) });
        }

        // The same places once the focus has gone back to the page.
        page.grabKeyboardFocus();
        runPosted();
        for (const auto& stop : stops)
        {
            const int gained = stop.cyanWithFocus - cyanPixelsIn (c, stop.area);
            if (gained < stop.area.getWidth() + stop.area.getHeight())
                bare.add (stop.name + " (" + juce::String (gained) + " px)");
        }
    }

    // The walk reached every kind of widget the window has.
    const std::vector<juce::Component*> kinds { &c.connectButton, &c.followToggle, &c.portBox,  &c.styleList,
                                                &c.timeline,      &c.sheetEditor,  &c.logEditor, &c.saveButton };
    for (auto* widget : kinds)
        EXPECT_EQ (seen.count (widget), 1u) << typeid (*widget).name();
    EXPECT_TRUE (bare.isEmpty()) << "no focus outline: " << bare.joinIntoString (", ");
}

} // namespace
} // namespace plexa::test
