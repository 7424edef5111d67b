// The arrangement's own clipboard of chord blocks.

#include "player/ArrangementPlayer.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace plexa
{
namespace
{
// Positions are added up in 64 bits and held to the int range, so that no range,
// however far outside a section, can overflow them.
int clampToInt (juce::int64 value)
{
    return (int) std::clamp<juce::int64> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Bars and positions are counted down to the bar that holds the beat, also before the start.
int barOf (juce::int64 beat, int beatsInBar)
{
    // Rounds down, where plain division rounds towards zero: with 4 beats in a bar, 3 gives 0, -1
    // and -4 give -1, and -5 gives -2. beatsInBar has to be positive.
    return clampToInt (beat >= 0 ? beat / beatsInBar : -((-beat + beatsInBar - 1) / beatsInBar));
}

// Both ends belong to the removed range. The bounds are 64-bit so that callers can pass sums
// without clamping them; the kept changes stay in order.
std::vector<Change> changesOutside (const std::vector<Change>& changes, juce::int64 from, juce::int64 to)
{
    std::vector<Change> kept;
    std::copy_if (changes.begin(), changes.end(), std::back_inserter (kept),
                  [from, to] (const Change& c) { return c.beat < from || c.beat > to; });
    return kept;
}

void appendShifted (std::vector<Change>& target, const std::vector<Change>& block, juce::int64 offset)
{
    // Works on copies, so the block can be pasted again. They go to the end of target whatever
    // their beats, so the result need not be in beat order.
    for (auto change : block)
    {
        change.beat = clampToInt (change.beat + offset);
        target.push_back (std::move (change));
    }
}
} // namespace

// Both beats belong to the range and may come in either order. The block is stored relative to its
// first beat: with C at 0 and F at 4, copying 2 to 5 stores C at 0, F at 2 and a length of 4.
void ArrangementPlayer::copyRange (int section, int fromBeat, int toBeat)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section))
        return;

    const auto beatsInBar = beatsPerBar();
    const auto info = analysis (section, beatsInBar);
    const auto low = std::min (fromBeat, toBeat);
    const auto high = std::max (fromBeat, toBeat);
    const auto firstBar = barOf (low, beatsInBar) + 1;
    const auto lastBar = barOf (high, beatsInBar) + 1;

    clipboard = {};

    // The block starts with the chord sounding at its first beat.
    if (const auto* sounding = changeInEffect (info->changes, low); sounding != nullptr && sounding->beat != low)
        clipboard.changes.push_back ({ 0, sounding->root, sounding->type, sounding->name });

    // A change right at low is taken here, which is why the step above leaves it out.
    for (const auto& change : info->changes)
        if (change.beat >= low && change.beat <= high)
            clipboard.changes.push_back ({ clampToInt ((juce::int64) change.beat - low), change.root, change.type, change.name });

    const auto& name = sections[(size_t) section].name;
    // Even a range without chords makes a valid block, since its length is kept apart from the
    // changes.
    clipboard.beats = clampToInt ((juce::int64) high - low + 1);
    clipboard.valid = true;
    clipboard.label = name + " " + juce::String (firstBar) + "-" + juce::String (lastBar);

    status (juce::String::fromUTF8 ("Panoya alındı: [") + name + juce::String::fromUTF8 ("] ölçü ")
            + juce::String (firstBar) + "-" + juce::String (lastBar) + " ("
            + juce::String ((int) clipboard.changes.size()) + " akor)");
    changed();
}

void ArrangementPlayer::copyBars (int section, int fromBar, int toBar)
{
    const juce::ScopedLock sl (lock);
    const auto beatsInBar = beatsPerBar();
    const auto low = std::min (fromBar, toBar);
    const auto high = std::max (fromBar, toBar);
    // Bars count from 0 and the last one is included: with 4 beats in a bar, bars 1 to 2 are beats
    // 4 to 11. copyRange checks the section index.
    copyRange (section, clampToInt ((juce::int64) low * beatsInBar), clampToInt (((juce::int64) high + 1) * beatsInBar - 1));
}

void ArrangementPlayer::copySection (int section)
{
    // copyRange takes the lock again, which a juce::CriticalSection allows on the same thread.
    // Holding it here keeps the length and the copy in step.
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section))
        return;

    copyRange (section, 0, analysis (section, beatsPerBar())->lengthBeats - 1);
}

// Opens a gap as long as the block and fills it. With C at 0 and F at 4 in 8 beats, inserting a
// 4-beat G at 2 gives C at 0, G at 2, C again at 6, F at 8 and a length of 12.
void ArrangementPlayer::insertClipboard (int section, int beat)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section) || ! clipboard.valid || clipboard.beats <= 0)
        return;

    const auto beatsInBar = beatsPerBar();
    const auto info = analysis (section, beatsInBar);
    const auto length = info->lengthBeats;
    const auto at = std::clamp (beat, 0, length);
    const auto blockEnd = clampToInt ((juce::int64) at + clipboard.beats);

    std::optional<Change> sounding;
    if (const auto* c = changeInEffect (info->changes, at))
        sounding = *c;

    std::vector<Change> changes;
    for (auto change : info->changes)
    {
        // A change right at the insert point moves as well and lands on blockEnd, which then
        // counts as taken below.
        if (change.beat >= at)
            change.beat = clampToInt ((juce::int64) change.beat + clipboard.beats);
        changes.push_back (std::move (change));
    }
    appendShifted (changes, clipboard.changes, at);

    // The chord that sounded at the insert point goes on after the block.
    const auto blockEndTaken = std::any_of (changes.begin(), changes.end(),
                                            [blockEnd] (const Change& c) { return c.beat == blockEnd; });
    if (! blockEndTaken && sounding.has_value() && at < length)
    {
        sounding->beat = blockEnd;
        changes.push_back (*sounding);
    }

    const auto total = clampToInt ((juce::int64) clipboard.beats + length);
    writeRow (section, std::move (changes), total);

    status ("Eklendi: " + juce::String (clipboard.beats / beatsInBar) + juce::String::fromUTF8 (" ölçü -> [")
            + sections[(size_t) section].name + juce::String::fromUTF8 ("] ölçü ") + juce::String (at / beatsInBar + 1)
            + juce::String::fromUTF8 ("'den itibaren (bölüm ") + juce::String (total / beatsInBar)
            + juce::String::fromUTF8 (" ölçü)"));
    changed();
}

// A beat before the section start is pasted at the start: written back, a block
// there would shift every chord of the row.
void ArrangementPlayer::pasteOverwrite (int section, int beat)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section) || ! clipboard.valid || clipboard.beats <= 0)
        return;

    const auto beatsInBar = beatsPerBar();
    const auto info = analysis (section, beatsInBar);
    // There is no upper limit: a block placed past the end makes the section longer.
    const auto at = std::max (beat, 0);
    const auto blockEnd = (juce::int64) at + clipboard.beats;

    // Changes under the block give way; those from blockEnd on keep their beats, unlike in
    // insertClipboard.
    auto changes = changesOutside (info->changes, at, blockEnd - 1);
    appendShifted (changes, clipboard.changes, at);

    // The section grows only when the block reaches past its end: 4 beats at 6 in a section of 8
    // give 10.
    const auto total = clampToInt (std::max<juce::int64> (info->lengthBeats, blockEnd));
    writeRow (section, std::move (changes), total);

    status (juce::String::fromUTF8 ("Yapıştırıldı: [") + sections[(size_t) section].name
            + juce::String::fromUTF8 ("] ölçü ") + juce::String (at / beatsInBar + 1) + "'den itibaren");
    changed();
}

void ArrangementPlayer::appendClipboard (int section)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section) || ! clipboard.valid)
        return;

    const auto beatsInBar = beatsPerBar();
    const auto info = analysis (section, beatsInBar);

    if (! info->changes.empty())
    {
        // At the section end insertClipboard repeats no earlier chord after the block. It also
        // sends the message and calls changed, so this returns before doing either twice.
        insertClipboard (section, info->lengthBeats);
        return;
    }

    // Without chords the old length is dropped too; the section becomes as long as the block.
    writeRow (section, clipboard.changes, clipboard.beats);
    status ("Eklendi: " + juce::String (clipboard.beats / beatsInBar) + juce::String::fromUTF8 (" ölçü -> boş [")
            + sections[(size_t) section].name + "]");
    changed();
}

void ArrangementPlayer::replaceWithClipboard (int section)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section) || ! clipboard.valid || clipboard.beats <= 0)
        return;

    writeRow (section, clipboard.changes, clipboard.beats);
    status (juce::String::fromUTF8 ("Bölüm içeriği panodan alındı: [") + sections[(size_t) section].name + "]");
    changed();
}

void ArrangementPlayer::deleteRange (int section, int fromBeat, int toBeat)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section))
        return;

    const auto info = analysis (section, beatsPerBar());
    // The length stays and later changes are not moved up, so the range is emptied rather than cut
    // out.
    writeRow (section, changesOutside (info->changes, std::min (fromBeat, toBeat), std::max (fromBeat, toBeat)),
              info->lengthBeats);
    changed();
}

void ArrangementPlayer::clearBars (int section, int fromBar, int toBar)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section))
        return;

    const auto beatsInBar = beatsPerBar();
    const auto info = analysis (section, beatsInBar);
    // Bars count from 0 here too. The 64-bit beats go straight to changesOutside, without the
    // clamping that copyBars needs for copyRange.
    const auto first = (juce::int64) std::min (fromBar, toBar) * beatsInBar;
    const auto last = ((juce::int64) std::max (fromBar, toBar) + 1) * beatsInBar - 1;
    writeRow (section, changesOutside (info->changes, first, last), info->lengthBeats);
    changed();
}

juce::String ArrangementPlayer::clipboardText()
{
    if (! clipboard.valid)
        return "Pano: " + juce::String::fromUTF8 ("boş");

    const auto beatsInBar = beatsPerBar();
    // Uses the bar length at the time of the call, not that of the copying: with 4 beats in a bar,
    // 8 beats read as 2 bars, while 6 are given in beats.
    if (clipboard.beats % beatsInBar == 0)
        return "Pano: " + juce::String (clipboard.beats / beatsInBar) + juce::String::fromUTF8 (" ölçü (")
               + clipboard.label + ")";

    return "Pano: " + juce::String (clipboard.beats) + juce::String::fromUTF8 (" vuruş (") + clipboard.label + ")";
}

} // namespace plexa
