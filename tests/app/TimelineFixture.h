#pragma once

#include "app/Palette.h"
#include "app/views/TimelineView.h"
#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"
#include "notation/Chords.h"
#include "notation/Utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plexa::test
{

// Sets beats per bar for one test and puts the previous value back.
struct TimelineBeatsPerBar
{
    explicit TimelineBeatsPerBar (int n) : previous (beatsPerBar()) { setBeatsPerBar (n); }
    ~TimelineBeatsPerBar() { setBeatsPerBar (previous); }
    int previous;
};

// A section for `arrange`: its bars and the chords starting on given beats.
struct TestSection
{
    juce::String name;
    int bars = 1;
    std::map<int, const char*> chords; // beat -> chord name
    bool loop = false;
};

// The view on a player of its own, on an unconnected link.
class TimelineTest : public ::testing::Test
{
protected:
    void TearDown() override { view.reset(); }

    // Replaces the arrangement and lays the view out at the given width.
    void arrange (const std::vector<TestSection>& sections, int width = 1000)
    {
        {
            const juce::ScopedLock sl (player.lock);
            player.sections.clear();
            for (const auto& s : sections)
                player.sections.push_back ({ s.name, rowOf (s), s.loop });
        }
        view->setSize (width, view->getHeight());
        view->rebuild();
    }

    static juce::String rowOf (const TestSection& s)
    {
        if (s.chords.empty())
        {
            juce::StringArray rests;
            for (int bar = 0; bar < s.bars; ++bar)
                rests.add ("-");
            return rests.joinIntoString (" ");
        }
        std::vector<Change> changes;
        for (const auto& [beat, name] : s.chords)
        {
            ParsedChord parsed;
            EXPECT_TRUE (parseChord (name, parsed)) << name;
            changes.push_back ({ beat, parsed.root, parsed.type, parsed.name });
        }
        return formatRow (changes, s.bars * beatsPerBar());
    }

    // The chords of a section as "beat:name" words, as the player holds them now.
    std::string chordsOf (int section)
    {
        const juce::ScopedLock sl (player.lock);
        std::string words;
        for (const auto& change : player.analyseSection (section).changes)
            words += (words.empty() ? "" : " ") + std::to_string (change.beat) + ":" + change.name.toStdString();
        return words;
    }

    int barsOf (int section)
    {
        const juce::ScopedLock sl (player.lock);
        return player.analyseSection (section).bars;
    }

    std::vector<std::string> sectionNames()
    {
        const juce::ScopedLock sl (player.lock);
        std::vector<std::string> names;
        for (const auto& s : player.sections)
            names.push_back (s.name.toStdString());
        return names;
    }

    juce::Point<int> cellCentre (int section, int beat) const
    {
        return view->cellBounds (view->rows[(size_t) section], beat).getCentre();
    }

    std::shared_ptr<VirtualMidiPorts> ports = std::make_shared<VirtualMidiPorts>();
    DeviceLink link { ports };
    ArrangementPlayer player { &link };
    std::unique_ptr<TimelineView> view = std::make_unique<TimelineView> (&player);
};

} // namespace plexa::test
