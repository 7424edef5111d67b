#pragma once

#include "app/views/Chord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace plexa
{

// The chord queue of the chords tab: a heading label before each sheet block and
// one chip per queued chord, flowed into rows. The owner keeps `current` in step
// with its queue cursor; the view only reports clicks.
class QueueView : public juce::Component
{
public:
    // One queued chord; a drag source whose description is its queue index.
    class Chip : public juce::TextButton
    {
    public:
        Chip (const juce::String& caption, int chipIndex);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        int index;
        bool dragging = false;
    };

    std::vector<Chord> items;
    int current = 0;
    std::set<int> selection;
    int anchor = -1;
    std::function<void (int index)> onMoveTo;
    std::function<void (const Chord&)> onRightClick;
    std::function<void()> onSelectionChanged;
    std::vector<std::unique_ptr<juce::Component>> children;

    ~QueueView() override;

    void resized() override;

    // Recreates every heading label and chip from items, current and selection.
    void rebuild();
    // The selection rules of a click on chip `index` with the given modifiers.
    void chipClicked (int index, juce::ModifierKeys mods);

    // Width of a chip for the caption: the bold caption plus padding, at least 40.
    static int chipWidth (const juce::String& caption);
    static const juce::String& chipTooltip();
};

} // namespace plexa
