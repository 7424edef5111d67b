/*
 * Compares the palette's colours with fixed ARGB values, so a changed shade has to be changed here
 * too.
 */
#include "app/Palette.h"

#include <gtest/gtest.h>

namespace
{
struct NamedColour
{
    const char* name;
    juce::Colour colour;
    juce::uint32 argb;
};

TEST (Palette, HoldsThirteenOpaqueColoursWithTheirValues)
{
    const NamedColour colours[] = {
        { "bg", palette::bg, 0xff0f172a },          { "panel", palette::panel, 0xff1e293b },
        { "panelHi", palette::panelHi, 0xff273449 }, { "border", palette::border, 0xff334155 },
        { "text", palette::text, 0xffe2e8f0 },       { "textDim", palette::textDim, 0xff94a3b8 },
        { "textMuted", palette::textMuted, 0xff64748b }, { "cyan", palette::cyan, 0xff00f2fe },
        { "green", palette::green, 0xff22c55e },     { "orange", palette::orange, 0xfff59e0b },
        { "red", palette::red, 0xffef4444 },         { "purple", palette::purple, 0xffce93d8 },
        // Nothing draws with blue, but it belongs to the set.
        { "blue", palette::blue, 0xff60a5fa },
    };

    for (const auto& c : colours)
    {
        // The checks share their lines across the table; the trace adds the colour's name to a
        // failure.
        SCOPED_TRACE (c.name);
        // The top byte is the alpha: 0xff0f172a is opaque, with red 0f, green 17 and blue 2a.
        EXPECT_EQ (c.colour.getAlpha(), 0xff);
        EXPECT_EQ (c.colour.getARGB(), c.argb);
    }
}
} // namespace
