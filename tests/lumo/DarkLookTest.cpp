/*
 * Checks the colours, fonts and button drawing of lumo::DarkLook, partly by asking it for values
 * and partly by painting into small images and reading pixels back. Two routes reach the drawing
 * code: paintBackground and brightestTextPixel call the look directly, while snapshots and
 * FocusWindow pictures go through the widget's own paint. The image helpers share one size,
 * buttonWidth by buttonHeight, and the pixel helpers read fixed places in it, so a button painted
 * through them has to be given that size first. The focus tests at the end need a window that can
 * hold the real keyboard focus.
 */
#include "lumo/DarkLook.h"

#include "app/Palette.h"
#include "tests/lumo/FocusWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// One expected colour: the widget's colour id, a name for the failure trace, and the full ARGB
// value. Alpha is part of the comparison, so 0x4000f2fe and 0xff00f2fe count as different colours.
struct ColourEntry
{
    int id;
    const char* name;
    juce::uint32 argb;
};

// Expected values written out in ARGB so that a wrong palette name or alpha shows.
// cyan at 0.25 / 0.2 / 0.6 has alpha bytes 0x40 / 0x33 / 0x99.
const ColourEntry colourTable[] = {
    { juce::ResizableWindow::backgroundColourId, "window background", 0xff0f172a },
    { juce::TextButton::buttonColourId, "button", 0xff273449 },
    { juce::TextButton::buttonOnColourId, "button on", 0x4000f2fe },
    { juce::TextButton::textColourOffId, "button text off", 0xffe2e8f0 },
    { juce::TextButton::textColourOnId, "button text on", 0xff00f2fe },
    { juce::ComboBox::backgroundColourId, "combo background", 0xff0f172a },
    { juce::ComboBox::outlineColourId, "combo outline", 0xff334155 },
    { juce::ComboBox::textColourId, "combo text", 0xffe2e8f0 },
    { juce::ComboBox::arrowColourId, "combo arrow", 0xff94a3b8 },
    { juce::PopupMenu::backgroundColourId, "menu background", 0xff1e293b },
    { juce::PopupMenu::textColourId, "menu text", 0xffe2e8f0 },
    { juce::PopupMenu::highlightedBackgroundColourId, "menu highlight", 0x3300f2fe },
    { juce::PopupMenu::highlightedTextColourId, "menu highlighted text", 0xff00f2fe },
    { juce::Label::textColourId, "label text", 0xffe2e8f0 },
    { juce::Slider::backgroundColourId, "slider background", 0xff0f172a },
    { juce::Slider::trackColourId, "slider track", 0x9900f2fe },
    { juce::Slider::thumbColourId, "slider thumb", 0xff00f2fe },
    { juce::Slider::textBoxTextColourId, "slider box text", 0xffe2e8f0 },
    { juce::Slider::textBoxBackgroundColourId, "slider box background", 0xff0f172a },
    { juce::Slider::textBoxOutlineColourId, "slider box outline", 0xff334155 },
    { juce::ToggleButton::textColourId, "toggle text", 0xffe2e8f0 },
    { juce::ToggleButton::tickColourId, "toggle tick", 0xff00f2fe },
    { juce::ToggleButton::tickDisabledColourId, "toggle tick disabled", 0xff64748b },
    { juce::ListBox::backgroundColourId, "list background", 0xff1e293b },
    { juce::ListBox::outlineColourId, "list outline", 0xff334155 },
    { juce::ScrollBar::thumbColourId, "scroll thumb", 0xff334155 },
    { juce::TextEditor::backgroundColourId, "editor background", 0xff0f172a },
    { juce::TextEditor::textColourId, "editor text", 0xffe2e8f0 },
    { juce::TextEditor::outlineColourId, "editor outline", 0xff334155 },
    { juce::TextEditor::focusedOutlineColourId, "editor focused outline", 0xff00f2fe },
    { juce::AlertWindow::backgroundColourId, "alert background", 0xff1e293b },
    { juce::AlertWindow::textColourId, "alert text", 0xffe2e8f0 },
    { juce::AlertWindow::outlineColourId, "alert outline", 0xff334155 },
};

TEST (DarkLookColours, MapsThePaletteOntoTheWidgetColours)
{
    lumo::DarkLook look;
    for (const auto& entry : colourTable)
    {
        SCOPED_TRACE (entry.name);
        // findColour gives a fallback colour for an id that was never set, so the id is checked
        // first. ASSERT ends the test at the first unset id, and the rows after it are not
        // compared.
        ASSERT_TRUE (look.isColourSpecified (entry.id));
        EXPECT_EQ (look.findColour (entry.id).getARGB(), entry.argb)
            << std::hex << "got 0x" << look.findColour (entry.id).getARGB();
    }
}

TEST (DarkLookColours, KeepsTheDarkSchemeForEverythingElse)
{
    lumo::DarkLook look;
    // The expected values come from a plain LookAndFeel_V4 with JUCE's dark scheme, not from
    // literals, so they follow the JUCE in use. An id that DarkLook begins to set on purpose has
    // to move from this list to colourTable.
    juce::LookAndFeel_V4 dark (juce::LookAndFeel_V4::getDarkColourScheme());

    const std::pair<int, const char*> untouched[] = {
        { juce::TextEditor::highlightColourId, "editor highlight" },
        { juce::TextEditor::highlightedTextColourId, "editor highlighted text" },
        { juce::ComboBox::buttonColourId, "combo button" },
        { juce::ScrollBar::trackColourId, "scroll track" },
        { juce::TreeView::backgroundColourId, "tree background" },
        { juce::CaretComponent::caretColourId, "caret" },
        { juce::ProgressBar::foregroundColourId, "progress bar" },
        { juce::DocumentWindow::textColourId, "window title" },
    };
    for (const auto& [id, name] : untouched)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (look.findColour (id).getARGB(), dark.findColour (id).getARGB());
    }
}

TEST (DarkLookFonts, TextButtonFontIsBoldAndShrinksOnlyForLowButtons)
{
    lumo::DarkLook look;
    juce::TextButton button ("b");

    // All four rows fit min (13, button height - 6): 19 - 6 = 13 is the lowest height with the
    // full font, 18 gives 12 and 16 gives 10. Rows 19 and 18 sit on either side of the switch.
    const std::pair<int, float> heights[] = { { 40, 13.0f }, { 19, 13.0f }, { 18, 12.0f }, { 16, 10.0f } };
    for (const auto& [buttonHeight, fontHeight] : heights)
    {
        SCOPED_TRACE (buttonHeight);
        const auto font = look.getTextButtonFont (button, buttonHeight);
        EXPECT_FLOAT_EQ (font.getHeight(), fontHeight);
        EXPECT_TRUE (font.isBold());
        EXPECT_FALSE (font.isItalic());
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST (DarkLookFonts, ComboBoxesAndLabelsArePlainThirteen)
{
    lumo::DarkLook look;
    juce::ComboBox box;
    juce::Label label;
    label.setFont (juce::Font (30.0f, juce::Font::bold | juce::Font::italic));

    for (const auto& font : { look.getComboBoxFont (box), look.getLabelFont (label) })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        EXPECT_FALSE (font.isBold());
        EXPECT_FALSE (font.isItalic());
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

// ---- drawing ----------------------------------------------------------------

constexpr int buttonWidth = 100;
constexpr int buttonHeight = 30;

// Gives a fresh opaque ground, so translucent drawing blends with a known colour. The temporary
// Graphics ends with its statement, before the image is handed out.
juce::Image blankImage (juce::Colour background = palette::bg)
{
    juce::Image image (juce::Image::ARGB, buttonWidth, buttonHeight, true);
    juce::Graphics (image).fillAll (background);
    return image;
}

// Hover and press are passed in as flags, so no mouse is needed. Toggle state and focus are not
// parameters and have to be set on the button beforehand. juce::Image is a handle to shared
// pixels, so the returned image holds what g drew.
juce::Image paintBackground (lumo::DarkLook& look, juce::TextButton& button, juce::Colour fill, bool highlighted,
                             bool down)
{
    auto image = blankImage();
    juce::Graphics g (image);
    look.drawButtonBackground (g, button, fill, highlighted, down);
    return image;
}

std::string describe (juce::Colour c)
{
    return c.toDisplayString (false).toStdString();
}

// Compares the opaque colour channels; anti-aliasing and blending round a little.
testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // The channels are 8-bit unsigned values but are promoted to int before the subtraction, so 10
    // - 12 gives -2 and not 254. Alpha is not looked at, so callers compare pixels painted on an
    // opaque ground.
    if (std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << describe (actual) << ", expected " << describe (expected);
}

// The middle of the left edge lies on the outline, clear of the rounded corners.
juce::Colour outlinePixel (const juce::Image& image)
{
    return image.getPixelAt (0, buttonHeight / 2);
}

juce::Colour centrePixel (const juce::Image& image)
{
    return image.getPixelAt (buttonWidth / 2, buttonHeight / 2);
}

TEST (DarkLookButtons, FillBrightensWhenHoveredAndMoreWhenPressed)
{
    lumo::DarkLook look;
    juce::TextButton button ("b");
    button.setSize (buttonWidth, buttonHeight);

    struct Case
    {
        const char* name;
        bool highlighted, down;
        juce::Colour expected;
    };
    // brighter (a) moves each channel towards 255 by dividing its distance by 1 + a. A channel of
    // 39 becomes 255 - 216 / 1.12, about 62, when hovered and 255 - 216 / 1.25, about 82, when
    // pressed. The last row sets both flags and expects the pressed value alone, not the two steps
    // added up.
    const Case cases[] = {
        { "normal", false, false, palette::panelHi },
        { "hovered", true, false, palette::panelHi.brighter (0.12f) },
        { "pressed", false, true, palette::panelHi.brighter (0.25f) },
        { "pressed wins over hovered", true, true, palette::panelHi.brighter (0.25f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintBackground (look, button, palette::panelHi, c.highlighted, c.down);
        EXPECT_TRUE (near (centrePixel (image), c.expected));
        EXPECT_TRUE (near (outlinePixel (image), palette::border, 3));
    }

    // near allows 2 per channel either way, while the comparisons below need a real rise in
    // brightness from each state to the next.
    const auto normal = centrePixel (paintBackground (look, button, palette::panelHi, false, false));
    const auto hovered = centrePixel (paintBackground (look, button, palette::panelHi, true, false));
    const auto pressed = centrePixel (paintBackground (look, button, palette::panelHi, false, true));
    EXPECT_LT (normal.getBrightness(), hovered.getBrightness());
    EXPECT_LT (hovered.getBrightness(), pressed.getBrightness());
}

TEST (DarkLookButtons, ToggledOutlineStaysCyanWhileHoveredOrPressed)
{
    lumo::DarkLook look;
    juce::TextButton button ("b");
    button.setSize (buttonWidth, buttonHeight);
    button.setToggleState (true, juce::dontSendNotification);
    const auto onFill = look.findColour (juce::TextButton::buttonOnColourId);

    const std::pair<bool, bool> states[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    for (const auto& [highlighted, down] : states)
    {
        SCOPED_TRACE (testing::Message() << "highlighted " << highlighted << ", down " << down);
        const auto edge = outlinePixel (paintBackground (look, button, onFill, highlighted, down));
        // cyan at 0.8 over the dark fill: little red, strong green and blue.
        EXPECT_LT (edge.getRed(), 50) << describe (edge);
        // Cyan's green is 242, and 0.8 of it is about 194 before the ground adds anything, so 190
        // leaves a little room for rounding. The table's outline colour 0xff334155 has red 51,
        // green 65 and blue 85 and would fail all three limits.
        EXPECT_GT (edge.getGreen(), 190) << describe (edge);
        EXPECT_GT (edge.getBlue(), 190) << describe (edge);
    }
}

TEST (DarkLookButtons, CornersAreRounded)
{
    lumo::DarkLook look;
    juce::TextButton button ("b");
    button.setSize (buttonWidth, buttonHeight);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    const auto image = paintBackground (look, button, juce::Colours::white, false, false);

    // A white fill shows in the corner pixel unless fill and outline are both rounded.
    EXPECT_TRUE (near (image.getPixelAt (0, 0), palette::bg, 6));
    // The counterpart to the corner check: without it a look that drew nothing would pass, since
    // the whole image would stay palette::bg.
    EXPECT_FALSE (near (outlinePixel (image), palette::bg, 6));
}

TEST (DarkLookButtons, ATinyButtonDrawsWithoutFaults)
{
    lumo::DarkLook look;
    // A size of 0 leaves no area, and 1 or 2 leave hardly any room inside an outline. No pixel is
    // compared; the test is that both calls return.
    for (const auto size : { 0, 1, 2 })
    {
        juce::TextButton button ("tiny");
        button.setSize (size, size);
        // The image stays at 4 by 4 whatever the button's size, because a 0 by 0 image is no valid
        // target to draw into.
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, palette::panelHi, true, true);
        look.drawButtonText (g, button, false, false);
    }
}

// The brightest pixel of the painted text, on a black ground.
juce::Colour brightestTextPixel (lumo::DarkLook& look, juce::TextButton& button)
{
    // Anti-aliased edge pixels are a mix of the text colour and the ground, so on black none of
    // them is brighter than a fully covered pixel.
    auto image = blankImage (juce::Colours::black);
    {
        juce::Graphics g (image);
        look.drawButtonText (g, button, false, false);
    }
    // Black stays the result when no text was drawn, which then fails the caller's colour check.
    juce::Colour best = juce::Colours::black;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getPerceivedBrightness() > best.getPerceivedBrightness())
                best = c;
    return best;
}

// Installs the look as the default, as the application does, for one test.
struct ScopedDefaultLook
{
    // JUCE does not take ownership of the look, so it has to outlive this object: declare the look
    // first. Passing nullptr in the destructor brings back JUCE's own default look for the tests
    // that follow.
    explicit ScopedDefaultLook (juce::LookAndFeel& look) { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

TEST (DarkLookButtons, TextTakesTheButtonsOwnColourNotItsParents)
{
    lumo::DarkLook look;
    // The button gets no look of its own, so its findColour reaches DarkLook's colours through the
    // default look.
    const ScopedDefaultLook installed (look);
    juce::Component parent;
    // Red would turn up if the drawing asked for the colour with inheritance from the parent. Both
    // ids are set, so the toggled state is covered as well.
    parent.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    parent.setColour (juce::TextButton::textColourOnId, juce::Colours::red);

    juce::TextButton button ("MMMM");
    button.setSize (buttonWidth, buttonHeight);
    parent.addAndMakeVisible (button);

    // Solid strokes of a bold "M" reach the full text colour somewhere.
    EXPECT_TRUE (near (brightestTextPixel (look, button), palette::text));

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (brightestTextPixel (look, button), palette::cyan));

    button.setColour (juce::TextButton::textColourOnId, juce::Colours::yellow);
    EXPECT_TRUE (near (brightestTextPixel (look, button), juce::Colours::yellow));
}

TEST (DarkLookButtons, DisabledTextIsDrawnAtHalfAlpha)
{
    lumo::DarkLook look;
    juce::TextButton button ("MMMM");
    button.setSize (buttonWidth, buttonHeight);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    const auto enabled = brightestTextPixel (look, button);
    button.setEnabled (false);
    const auto disabled = brightestTextPixel (look, button);

    EXPECT_TRUE (near (enabled, juce::Colours::white));
    // White at half alpha over black gives 255 * 0.5, about 128 or 0x80, in each channel.
    EXPECT_TRUE (near (disabled, juce::Colour (0xff808080), 3));
}

TEST (DarkLookButtons, LongTextStaysOnOneLine)
{
    lumo::DarkLook look;
    juce::TextButton button ("Bir iki uc dort bes alti yedi sekiz dokuz on");
    // At 40 px the button takes the full 13 px font and has room for two lines, so a text that
    // wrapped would show up as a taller block than the limit below.
    button.setSize (buttonWidth, 40);

    juce::Image image (juce::Image::ARGB, buttonWidth, 40, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        look.drawButtonText (g, button, false, false);
    }

    // The box starts inside out, with left past the last column and the others at -1, so the first
    // lit pixel sets all four.
    int top = -1, bottom = -1, left = buttonWidth, right = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.2f)
            {
                if (top < 0)
                    top = y;
                bottom = y;
                left = std::min (left, x);
                right = std::max (right, x);
            }

    ASSERT_GE (top, 0) << "no text drawn";
    // One line of a 13 px font, kept 2 px clear of either side.
    EXPECT_LE (bottom - top, 16);
    EXPECT_GE (left, 2);
    // Columns run from 0 to 99, so two clear columns on the right leave 97 as the last one
    // allowed.
    EXPECT_LE (right, buttonWidth - 3);
}

TEST (DarkLookLabels, ALabelWithItsOwnFontStillDrawsThirteenPixelsHigh)
{
    lumo::DarkLook look;
    juce::Label label ("l", "H");
    label.setLookAndFeel (&look);
    label.setFont (juce::Font (40.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    label.setSize (120, 60);

    const auto image = label.createComponentSnapshot (label.getLocalBounds(), true, 1.0f);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }

    // Without a lit row the height below would come to -1 - (-1) + 1 = 1 and pass, so the empty
    // case is ruled out first.
    ASSERT_GE (top, 0) << "no text drawn";
    // A capital H of a 13 px font is about 9-10 px tall; at 40 px it would be about 29.
    EXPECT_LE (bottom - top + 1, 12);
    label.setLookAndFeel (nullptr);
}

TEST (DarkLookButtons, AToggledButtonPaintsTheOnColourAndCyanOutline)
{
    lumo::DarkLook look;
    juce::TextButton button ("b");
    button.setLookAndFeel (&look);
    button.setSize (buttonWidth, buttonHeight);
    button.setClickingTogglesState (true);

    // A button snapshot can have see-through pixels, at the corners and in the translucent on
    // fill, so it is laid over palette::bg to give opaque colours that near can compare.
    auto snapshot = [&button] {
        auto image = blankImage();
        juce::Graphics g (image);
        g.drawImageAt (button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f), 0, 0);
        return image;
    };

    const auto off = snapshot();
    EXPECT_TRUE (near (centrePixel (off), palette::panelHi));
    EXPECT_TRUE (near (outlinePixel (off), palette::border, 3));

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = snapshot();
    // With the table's 0xff0f172a as ground and 0xff00f2fe as cyan this comes to about red 11,
    // green 78, blue 95.
    const auto expectedFill = palette::bg.overlaidWith (palette::cyan.withAlpha (0.25f));
    EXPECT_TRUE (near (centrePixel (on), expectedFill, 3));
    EXPECT_GT (outlinePixel (on).getGreen(), 190) << describe (outlinePixel (on));

    button.setLookAndFeel (nullptr);
}
// ---- keyboard focus -----------------------------------------------------------

// Across the left edge at mid height: the outline at x 0, then what lies inside it.
struct EdgePixels
{
    // A ring two pixels wide fills inner1 and inner2. fill is taken at x 5, beyond the ring but
    // still left of the centred text.
    juce::Colour outline, inner1, inner2, fill;
};

EdgePixels edgeOf (const juce::Image& image)
{
    const int y = buttonHeight / 2;
    return { image.getPixelAt (0, y), image.getPixelAt (1, y), image.getPixelAt (2, y), image.getPixelAt (5, y) };
}

TEST (DarkLookFocus, AFocusedButtonDrawsAFullCyanRingInsideItsOutlineToggledOrNot)
{
    lumo::DarkLook look;
    lumo::test::FocusWindow window (look, 3 * buttonWidth, 2 * buttonHeight);
    juce::TextButton button ("b");
    window.add (button, { 0, 0, buttonWidth, buttonHeight });

    const auto offFill = palette::bg.overlaidWith (palette::panelHi);
    const auto onFill = palette::bg.overlaidWith (palette::cyan.withAlpha (0.25f));
    // The outline at x 0 is expected over the ground, not over the on fill. With the table's
    // colours its green is then about 198 instead of about 209, a gap wider than the tolerance of
    // 4.
    const auto toggledOutline = palette::bg.overlaidWith (palette::cyan.withAlpha (0.8f));
    struct Case
    {
        const char* name;
        bool toggled, focused;
        juce::Colour outline, inside;
    };
    // One button goes through the rows in order, so "toggled" also shows that the ring drawn for
    // "focused" is gone again.
    const Case cases[] = {
        { "plain", false, false, palette::border, offFill },
        { "focused", false, true, palette::border, palette::cyan },
        { "toggled", true, false, toggledOutline, onFill },
        { "toggled and focused", true, true, toggledOutline, palette::cyan },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        // Both calls wait for the focus and return false if it does not arrive. The colours would
        // then say nothing about the ring, so the test stops.
        ASSERT_TRUE (c.focused ? window.focus (button) : window.unfocus());

        const auto edge = edgeOf (window.picture (button, palette::bg));
        EXPECT_TRUE (near (edge.outline, c.outline, 4));
        EXPECT_TRUE (near (edge.inner1, c.inside, 4));
        EXPECT_TRUE (near (edge.inner2, c.inside, 4));
        EXPECT_TRUE (near (edge.fill, c.toggled ? onFill : offFill, 4));
    }
}

TEST (DarkLookFocus, TheRingStaysWhileTheFocusedButtonIsHoveredOrPressed)
{
    lumo::DarkLook look;
    lumo::test::FocusWindow window (look, 3 * buttonWidth, 2 * buttonHeight);
    juce::TextButton button ("b");
    window.add (button, { 0, 0, buttonWidth, buttonHeight });
    ASSERT_TRUE (window.focus (button));

    const std::pair<bool, bool> states[] = { { true, false }, { false, true }, { true, true } };
    for (const auto& [highlighted, down] : states)
    {
        SCOPED_TRACE (testing::Message() << "highlighted " << highlighted << ", down " << down);
        // No focus flag is passed, so the look can learn of the focus only from the button itself.
        // That is why the button has to hold the real focus even though it is painted directly.
        const auto edge = edgeOf (paintBackground (look, button, palette::panelHi, highlighted, down));
        EXPECT_TRUE (near (edge.outline, palette::border, 4));
        EXPECT_TRUE (near (edge.inner1, palette::cyan, 4));
        EXPECT_TRUE (near (edge.inner2, palette::cyan, 4));
    }
}

TEST (DarkLookFocus, AButtonThatLosesTheFocusLooksAsBeforeIt)
{
    lumo::DarkLook look;
    lumo::test::FocusWindow window (look, 3 * buttonWidth, 2 * buttonHeight);
    juce::TextButton button ("MMMM"), other ("o");
    window.add (button, { 0, 0, buttonWidth, buttonHeight });
    window.add (other, { buttonWidth + 10, 0, buttonWidth, buttonHeight });

    ASSERT_TRUE (window.unfocus());
    const auto before = window.picture (button, palette::bg);
    ASSERT_TRUE (window.focus (button));
    const auto focused = window.picture (button, palette::bg);
    ASSERT_TRUE (window.focus (other));
    const auto after = window.picture (button, palette::bg);

    int changedByFocus = 0, changedAfter = 0;
    for (int y = 0; y < buttonHeight; ++y)
        for (int x = 0; x < buttonWidth; ++x)
        {
            // Pixels are compared exactly, without near, because the same button painted twice in
            // the same state has to give the same picture.
            changedByFocus += focused.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
            changedAfter += after.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
        }
    // The limit is 130 pixels. A line one pixel wide along one long and one short side would not
    // pass it, while such a line all round the button has roughly 250.
    EXPECT_GT (changedByFocus, buttonWidth + buttonHeight);
    EXPECT_EQ (changedAfter, 0);
}

} // namespace
