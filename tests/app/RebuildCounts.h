#pragma once

#include "app/views/PlexaComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_set>

namespace plexa::test
{

// Counts the rebuilds of the window's timeline and of its song-tab rows while it
// lives. The timeline announces the cursor at the end of every rebuild. The rows
// are all deleted before a rebuild makes them anew, so a rebuild shows as a
// first row widget that belongs to no set of rows seen so far.
class RebuildCounts : private juce::ComponentListener
{
public:
    explicit RebuildCounts (PlexaComponent& c) : component (c), announce (c.timeline.onCursorChanged)
    {
        c.timeline.onCursorChanged = [this]
        {
            ++timeline;
            if (announce)
                announce();
        };
        for (auto* widget : c.draftRows.getChildren())
            remember (*widget);
        c.draftRows.addComponentListener (this);
    }

    ~RebuildCounts() override
    {
        component.draftRows.removeComponentListener (this);
        for (auto* widget : current)
            widget->removeComponentListener (this);
        component.timeline.onCursorChanged = announce;
    }

    void reset() { timeline = rows = 0; }

    int timeline = 0;
    int rows = 0;

private:
    // Every addition is announced, a removal only while the rows are showing.
    void componentChildrenChanged (juce::Component& view) override
    {
        if (view.getNumChildComponents() == 0)
            return;
        if (current.count (view.getChildComponent (0)) == 0)
            ++rows;
        remember (*view.getChildComponent (view.getNumChildComponents() - 1));
    }

    void componentBeingDeleted (juce::Component& widget) override { current.erase (&widget); }

    void remember (juce::Component& widget)
    {
        if (current.insert (&widget).second)
            widget.addComponentListener (this);
    }

    PlexaComponent& component;
    std::function<void()> announce;
    std::unordered_set<juce::Component*> current; // the row widgets alive now
};

} // namespace plexa::test
