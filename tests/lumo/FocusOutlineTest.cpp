/*
 * Checks that widgets under lumo::DarkLook show the keyboard focus as a full cyan ring and lose it
 * again with the focus. Each test moves the real focus through a FocusWindow, pictures the widget
 * and counts the pixels close to the accent colour. Focus has to be moved before a picture is
 * taken, as the picture shows the widget as it is at that moment.
 */
#include "lumo/DarkLook.h"
#include "lumo/FocusListBox.h"
#include "lumo/FocusViewport.h"

#include "app/Palette.h"
#include "tests/lumo/FocusWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using lumo::test::FocusWindow;

// Pixels at (or within a little of) the full accent colour.
int fullCyanPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // The limits let rounding through but not blended cyan: at 0.8 over a dark ground its
            // green is near 200, far below 0xf2 = 242.
            if (p.getRed() < 12 && std::abs (p.getGreen() - 0xf2) < 12 && std::abs (p.getBlue() - 0xfe) < 12)
                ++count;
        }
    return count;
}

struct Widget
{
    const char* name;
    // Builds a new widget for each pass, so no focus or selection is carried over between passes.
    std::function<std::unique_ptr<juce::Component>()> make;
};

// Every kind of widget the window lets Tab reach, besides text buttons and editable text.
const Widget widgets[] = {
    { "toggle button", [] { return std::make_unique<juce::ToggleButton> ("Canli takip"); } },
    { "combo box",
      [] {
          auto box = std::make_unique<juce::ComboBox>();
          box->addItem ("4/4", 1);
          box->setSelectedId (1, juce::dontSendNotification);
          return box;
      } },
    { "read-only text",
      [] {
          auto editor = std::make_unique<juce::TextEditor>();
          editor->setMultiLine (true);
          editor->setReadOnly (true);
          editor->setText ("[12:00:00] Bağlandı");
          return editor;
      } },
    { "list box", [] { return std::make_unique<lumo::FocusListBox>(); } },
    { "viewport", [] { return std::make_unique<lumo::FocusViewport>(); } },
};

TEST (FocusOutline, EachWidgetShowsTheFocusInFullCyanAndNothingWithoutIt)
{
    lumo::DarkLook look;
    for (const auto& kind : widgets)
    {
        SCOPED_TRACE (kind.name);
        FocusWindow window (look, 300, 200);
        auto widget = kind.make();
        window.add (*widget, { 10, 10, 200, 120 });

        ASSERT_TRUE (window.unfocus());
        const int without = fullCyanPixels (window.picture (*widget, palette::bg));
        ASSERT_TRUE (window.focus (*widget));
        const int with = fullCyanPixels (window.picture (*widget, palette::bg));
        ASSERT_TRUE (window.unfocus());
        const int afterwards = fullCyanPixels (window.picture (*widget, palette::bg));

        EXPECT_EQ (without, 0);
        // A ring all round: at least one pixel per point of the perimeter.
        EXPECT_GE (with, 2 * (200 + 120));
        EXPECT_EQ (afterwards, 0);
    }
}

// A large view inside a small viewport, as the timeline and the song rows are shown.
struct ScrolledView
{
    explicit ScrolledView (FocusWindow& window)
    {
        view.setWantsKeyboardFocus (true);
        view.setSize (600, 900);
        editor.setBounds (20, 20, 200, 26);
        view.addAndMakeVisible (editor);
        // false leaves the view's ownership with this struct. viewport is declared last and so
        // destroyed first, while the view it points to still exists.
        viewport.setViewedComponent (&view, false);
        window.add (viewport, { 10, 10, 200, 120 });
    }

    juce::Component view;
    juce::TextEditor editor;
    lumo::FocusViewport viewport;
};

TEST (FocusOutline, AViewportShowsTheFocusOfTheViewItScrollsButNotOfTheWidgetsInside)
{
    lumo::DarkLook look;
    FocusWindow window (look, 300, 200);
    ScrolledView scrolled (window);
    auto& viewport = scrolled.viewport;
    // The viewport's right and bottom edges, clear of the view's own widgets.
    auto edgePixels = [&] {
        const auto picture = window.picture (viewport, palette::bg);
        // This keeps rows 60 to 119 at full width. The editor ends at y 46 in the view, so its own
        // focus outline cannot be counted here.
        return fullCyanPixels (picture.getClippedImage ({ 0, 60, 200, 60 }));
    };

    ASSERT_TRUE (window.focus (scrolled.view));
    EXPECT_TRUE (viewport.showsFocus());
    // The left and right sides give 2 * 60 = 120 pixels at one pixel wide, so passing needs more
    // than those two lines.
    EXPECT_GT (edgePixels(), 2 * 60);

    ASSERT_TRUE (window.focus (scrolled.editor));
    EXPECT_FALSE (viewport.showsFocus());
    EXPECT_EQ (edgePixels(), 0);

    ASSERT_TRUE (window.unfocus());
    EXPECT_FALSE (viewport.showsFocus());
    EXPECT_EQ (edgePixels(), 0);
}

} // namespace
