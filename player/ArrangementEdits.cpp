// Chord and section edits. Chord edits rewrite the section's row text from a new
// list of changes; the parsed list is never stored.

#include "player/ArrangementPlayer.h"

#include "notation/Chords.h"
#include "notation/Sections.h"

#include <algorithm>

namespace plexa
{
namespace
{
// Applies edits to the arrangement while holding `lock`. A chord edit takes the section's changes
// from analysis(), builds an altered copy and hands it to writeRow(), which sorts it by beat,
// turns it into row text and analyses the new text at once. Edits of whole sections work on
// `sections` directly, and moving or deleting one also adjusts arrIdx. A refused index or beat
// returns before anything is altered, and every edit that goes through calls changed().
constexpr int maxSectionBars = 64;
constexpr int maxFillBars = 2;

// Builds a new list because the analysis is shared and const. A beat that carries no change yields
// a full copy.
std::vector<Change> changesNotOn (const std::vector<Change>& changes, int beat)
{
    std::vector<Change> kept;
    std::copy_if (changes.begin(), changes.end(), std::back_inserter (kept),
                  [beat] (const Change& c) { return c.beat != beat; });
    return kept;
}
} // namespace

// A beat before the section start would shift every chord of the row when it is
// written back, so such a beat is refused like an invalid section.
void ArrangementPlayer::placeChord (int section, int beat, int root, int type)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section) || beat < 0)
        return;

    const auto info = analysis (section, beatsPerBar());
    // Dropping the old change first keeps one chord per beat, so placing on an occupied beat
    // replaces it. The new chord can go at the end because writeRow() sorts.
    auto changes = changesNotOn (info->changes, beat);
    changes.push_back ({ beat, root, type, chordName (root, type) });
    writeRow (section, std::move (changes), info->lengthBeats);
    changed();
}

// Only a change that starts exactly on `beat` is removed. If there is none, the row is still
// rewritten from the same changes and the views are notified.
void ArrangementPlayer::deleteChange (int section, int beat)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section))
        return;

    const auto info = analysis (section, beatsPerBar());
    writeRow (section, changesNotOn (info->changes, beat), info->lengthBeats);
    changed();
}

void ArrangementPlayer::moveChange (int section, int fromBeat, int toBeat)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section) || toBeat < 0)
        return;

    const auto info = analysis (section, beatsPerBar());
    auto moving = std::find_if (info->changes.begin(), info->changes.end(),
                                [fromBeat] (const Change& c) { return c.beat == fromBeat; });
    if (moving == info->changes.end())
        return;

    auto moved = *moving;
    moved.beat = toBeat;

    // Clearing both beats removes the chord from its old place and lets it replace one already on
    // toBeat. With toBeat equal to fromBeat the same chord simply goes back.
    auto changes = changesNotOn (changesNotOn (info->changes, fromBeat), toBeat);
    changes.push_back (moved);
    writeRow (section, std::move (changes), info->lengthBeats);
    changed();
}

void ArrangementPlayer::setBars (int section, int bars)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section))
        return;

    const auto beatsInBar = beatsPerBar();
    const auto info = analysis (section, beatsInBar);
    // The clamp keeps at least one bar. With 4 beats in a bar, 2 bars give a length of 8: a change
    // on beat 7 stays, one on beat 8 is cut.
    const auto newLength = std::clamp (bars, 1, maxSectionBars) * beatsInBar;

    std::vector<Change> kept;
    std::copy_if (info->changes.begin(), info->changes.end(), std::back_inserter (kept),
                  [newLength] (const Change& c) { return c.beat < newLength; });

    // A section that had chords keeps at least its first one.
    if (kept.empty() && ! info->changes.empty())
    {
        // Reached when even the first chord lies past the new end, such as a first chord on beat 6
        // in a section cut to 4 beats. It moves to beat 0 so that it lies inside.
        kept.push_back (info->changes.front());
        kept.front().beat = 0;
    }

    writeRow (section, std::move (kept), newLength);
    changed();
}

void ArrangementPlayer::moveSection (int section, int step)
{
    const juce::ScopedLock sl (lock);
    // Added in 64 bits so that a large step cannot overflow int before the range check.
    const auto other = (juce::int64) section + step;
    if (! isValidIndex (section) || other < 0 || other >= (juce::int64) sections.size())
        return;

    const auto target = (int) other;
    // This is an exchange, not a shift: step 2 from section 1 swaps 1 and 3 and leaves 2 where it
    // is. arrIdx then follows whichever of the two it named.
    std::swap (sections[(size_t) section], sections[(size_t) target]);

    if (arrIdx == section)
        arrIdx = target;
    else if (arrIdx == target)
        arrIdx = section;

    changed();
}

void ArrangementPlayer::deleteSection (int section)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section))
        return;

    // Reported before the erase, while the name can still be read.
    status ("[" + sections[(size_t) section].name + juce::String::fromUTF8 ("] bölümü silindi"));
    sections.erase (sections.begin() + section);

    // arrIdx keeps its number: after an earlier section goes it names the one that moved up.
    if (! isValidIndex (arrIdx))
        arrIdx = 0;

    changed();
}

void ArrangementPlayer::appendSection (const juce::String& name, int bars)
{
    const juce::ScopedLock sl (lock);

    SectionId id;
    // `id` is read only after a successful parse. A name that does not parse gets the ordinary
    // section limit, while 5 bars asked for a Fill become 2.
    const auto isFill = parseSectionName (name, id) && id.kind == SectionKind::Fill;
    const auto barCount = std::clamp (bars, 1, isFill ? maxFillBars : maxSectionBars);

    // The new section holds the last chord, so the music goes on unchanged.
    auto row = chordName (lastRoot, lastType);
    if (barCount > 1)
        row << "*" << barCount;

    sections.push_back ({ name, row, false });

    status ("[" + name + juce::String::fromUTF8 ("] bölümü eklendi (") + juce::String (barCount)
            + juce::String::fromUTF8 (" ölçü)"));
    changed();

    // Sends the section to the device and resets the follow position, but leaves arrIdx alone. If
    // the name does not parse, the section stays in the list and only a status line reports it.
    // The nested locking works because `lock` is re-entrant.
    selectSectionByName (name, 0);
}

void ArrangementPlayer::renameSection (int section, const juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    const auto name = newName.trim();
    if (! isValidIndex (section) || name.isEmpty())
        return;

    status ("[" + sections[(size_t) section].name + "] -> [" + name + "]");
    sections[(size_t) section].name = name;
    changed();
}

void ArrangementPlayer::toggleLoop (int section)
{
    const juce::ScopedLock sl (lock);
    if (! isValidIndex (section))
        return;

    sections[(size_t) section].loop = ! sections[(size_t) section].loop;

    // Read after the flip, since the region runs from the first flagged section to the last.
    // Unflagged sections between them play too: flags on 1 and 3 give 1, 2, 3, 1.
    const auto first = firstLoopIndex();
    const auto last = lastLoopIndex();

    if (first < 0)
        status (juce::String::fromUTF8 ("Döngü bölgesi kaldırıldı"));
    else if (first == last)
        status (juce::String::fromUTF8 ("Döngü: [") + sections[(size_t) first].name + "] tekrar eder");
    else
        status (juce::String::fromUTF8 ("Döngü bölgesi: [") + sections[(size_t) first].name + "] .. ["
                + sections[(size_t) last].name + juce::String::fromUTF8 ("] (son bitince ilke döner)"));

    changed();
}

} // namespace plexa
