#include "app/WindowEventsNudge.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plexa
{
namespace
{
using test::pumpFor;
using test::pumpUntil;

// A desktop window that counts its paints.
class CountingWindow : public juce::Component
{
public:
    explicit CountingWindow (juce::Rectangle<int> bounds)
    {
        setOpaque (true);
        setBounds (bounds);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~CountingWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslategrey);
        ++paints;
    }

    int paints = 0;
};

// The window below a pop-up, settled: shown, painted, and no longer asking for paints.
std::unique_ptr<CountingWindow> settledWindow()
{
    auto window = std::make_unique<CountingWindow> (juce::Rectangle<int> (100, 100, 400, 300));
    EXPECT_TRUE (pumpUntil ([&] { return window->paints > 0; }));
    pumpFor (300);
    return window;
}

// Opens a pop-up over the window, then closes it from a posted message, as the
// framework's modal pop-ups close: away from the display connection's own callback.
void openAndCloseAPopUpOver (CountingWindow& window, WindowEventsNudge* nudge)
{
    auto popUp = std::make_unique<CountingWindow> (window.getScreenBounds().reduced (60));
    ASSERT_TRUE (pumpUntil ([&] { return popUp->paints > 0; }));
    pumpFor (300);

    window.paints = 0;
    bool closed = false;
    juce::MessageManager::callAsync ([&]
    {
        popUp = nullptr;
        if (nudge != nullptr)
            nudge->nudge();
        closed = true;
    });
    ASSERT_TRUE (pumpUntil ([&] { return closed; }));
}
} // namespace

TEST (WindowEventsNudge, TheWindowBelowAClosedPopUpIsRedrawnWithoutFurtherInput)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto window = settledWindow();
    WindowEventsNudge nudge;
    openAndCloseAPopUpOver (*window, &nudge);
    EXPECT_TRUE (pumpUntil ([&] { return window->paints > 0; }, 3000))
        << "the uncovered window was not redrawn";
}

TEST (WindowEventsNudge, SendsNothingWhenNoEventWaits)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto window = settledWindow();
    window->paints = 0;
    WindowEventsNudge nudge;
    EXPECT_FALSE (nudge.wakeIfEventsWait());
    nudge.nudge();
    pumpFor (800);
    EXPECT_EQ (window->paints, 0) << "a nudge with nothing waiting must not disturb the window";
}

} // namespace plexa
