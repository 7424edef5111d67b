#pragma once

#include "tests/support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace lumo::test
{
// A window of its own on the test's X server, drawn with the given look, so that the
// widgets put on it can hold the keyboard focus the way they do in the program.
class FocusWindow
{
public:
    FocusWindow (juce::LookAndFeel& look, int width, int height)
    {
        content.setLookAndFeel (&look);
        content.setSize (width, height);
        content.setWantsKeyboardFocus (true);
        content.addToDesktop (0);
        content.setVisible (true);
    }

    ~FocusWindow()
    {
        content.removeFromDesktop();
        content.setLookAndFeel (nullptr);
    }

    void add (juce::Component& widget, juce::Rectangle<int> bounds)
    {
        content.addAndMakeVisible (widget);
        widget.setBounds (bounds);
    }

    // Gives the window the desktop's focus and the widget the keyboard focus.
    bool focus (juce::Component& widget)
    {
        return plexa::test::pumpUntil ([this, &widget] {
            if (auto* peer = content.getPeer())
                peer->grabFocus();
            widget.grabKeyboardFocus();
            return widget.hasKeyboardFocus (false);
        }, 10000);
    }

    // The focus back on the window itself, away from every widget.
    bool unfocus() { return focus (content); }

    // The widget as it paints now, over the window's dark ground.
    juce::Image picture (juce::Component& widget, juce::Colour ground)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, widget.getWidth()), juce::jmax (1, widget.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (ground);
        g.drawImageAt (widget.createComponentSnapshot (widget.getLocalBounds(), true, 1.0f), 0, 0);
        return image;
    }

    juce::Component content;
};
} // namespace lumo::test
