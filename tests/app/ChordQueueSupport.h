/*
 * Gives tests of the chords tab a way to act on the main component and to read back what happened.
 * Clicks go through the message loop, while section rows are written straight into arr. Sections
 * and log lines are read under their own locks and handed out as copies, so a test can compare
 * them after the lock is released. The queue view is read without a lock.
 */
#pragma once

#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"

namespace plexa::test
{

// The main component on the chords tab with helpers for the queue.
class ChordQueueTest : public PlexaComponentTest
{
protected:
    PlexaComponent& makeOnChordsTab()
    {
        auto& c = make();
        c.tabs.setCurrentTabIndex (1);
        return c;
    }

    // Clicks the way a user does: the button's click is delivered by the message loop.
    static void click (juce::Button& button)
    {
        bool clicked = false;
        auto previous = button.onClick;
        // The handler is wrapped so that the pump can tell when the click has arrived. The wrapper
        // refers to local variables, so the old handler has to be put back before this method
        // returns.
        button.onClick = [&] { clicked = true; if (previous) previous(); };
        button.triggerClick();
        pumpUntil ([&] { return clicked; });
        button.onClick = previous;
    }

    void extract (const juce::String& text)
    {
        // The false keeps the editor from sending a change message, so only the button click
        // starts the work.
        component->sheetEditor.setText (text, false);
        click (component->extractButton);
    }

    void setSections (std::vector<SectionRow> rows)
    {
        const juce::ScopedLock sl (component->arr.lock);
        component->arr.sections = std::move (rows);
    }

    std::vector<Change> changesOf (int section)
    {
        const juce::ScopedLock sl (component->arr.lock);
        return component->arr.analyseSection (section).changes;
    }

    // "beat:name" of each change of the section.
    juce::String describeChanges (int section)
    {
        // "C*2 Am7" with four beats to the bar gives "0:C 8:Am7". An empty list gives an empty
        // text.
        juce::StringArray parts;
        for (const auto& change : changesOf (section))
            parts.add (juce::String (change.beat) + ":" + change.name);
        return parts.joinIntoString (" ");
    }

    juce::String lastLogText()
    {
        const juce::ScopedLock sl (component->logLinesLock);
        if (component->logLines.empty())
            return {};
        // Drops everything up to the first "] ", so tests compare the message alone.
        return component->logLines.back().fromFirstOccurrenceOf ("] ", false, false);
    }

    bool logHas (const juce::String& text)
    {
        const juce::ScopedLock sl (component->logLinesLock);
        for (const auto& line : component->logLines)
            if (line.fromFirstOccurrenceOf ("] ", false, false) == text)
                return true;
        return false;
    }

    juce::StringArray queueNames()
    {
        juce::StringArray names;
        for (const auto& chord : component->queueView.items)
            names.add (chord.name);
        return names;
    }

    // The chips still belong to the view, so the pointers are good only until it replaces its
    // children.
    std::vector<QueueView::Chip*> chips()
    {
        std::vector<QueueView::Chip*> result;
        for (auto& child : component->queueView.children)
            if (auto* chip = dynamic_cast<QueueView::Chip*> (child.get()))
                result.push_back (chip);
        return result;
    }

    juce::StringArray headingTexts()
    {
        juce::StringArray result;
        for (auto& child : component->queueView.children)
            if (dynamic_cast<QueueView::Chip*> (child.get()) == nullptr)
                if (auto* label = dynamic_cast<juce::Label*> (child.get()))
                    result.add (label->getText());
        return result;
    }
};

} // namespace plexa::test
