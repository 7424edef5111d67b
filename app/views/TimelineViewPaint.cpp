/*
 * Paints the timeline by copying small cached pictures instead of drawing text and shapes anew
 * each time. A paint first copies what it needs from the player under the player's lock, then goes
 * through the rows that meet the clip: header, then bars, then cells. Each picture is looked up by
 * a key that holds what its drawing depends on, and is drawn when the key is new. Drawing code may
 * ask for other pictures, as cells do for the panel behind them. Rows, the section cache, the grid
 * and the copied player state must agree for the length of one paint.
 */
#include "app/views/TimelineView.h"

#include "app/Palette.h"
#include "app/views/TimelineViewMetrics.h"
#include "tracing/ActivityScope.h"

#include <algorithm>
#include <tuple>

namespace plexa
{

using namespace timelineMetrics;

namespace
{
// The outline of a button or panel: on the pixel centres, one pixel smaller.
juce::Rectangle<float> outlineOf (juce::Rectangle<int> r)
{
    // A stroke one pixel wide centred on 0.5 covers exactly the first pixel; on whole coordinates
    // it would be smeared over two. A 20 by 10 area at the origin gives (0.5, 0.5, 19, 9), and an
    // empty one stays at size zero instead of going negative.
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) std::max (0, r.getWidth() - 1),
             (float) std::max (0, r.getHeight() - 1) };
}

// Leaves the outermost pixel free, so the two pixel frames of the playing beat and the cursor do
// not cover a change's own border. A 30 by 20 area at (5, 5) becomes 28 by 18 at (6, 6).
juce::Rectangle<int> insetOutline (juce::Rectangle<int> r)
{
    return { r.getX() + 1, r.getY() + 1, std::max (0, r.getWidth() - 2), std::max (0, r.getHeight() - 2) };
}

// Part of the key: it keeps unlike pictures apart whose other fields could match, and decides what
// the key's variant and detail mean. For a bar number the variant is the number; for a panel it is
// 1 when the bar plays.
enum SpriteKind
{
    buttonSprite,
    nameSprite,
    lengthSprite,
    barCountSprite,
    numberSprite,
    panelSprite,
    panelTopSprite,
    cellSprite
};

// What sets a cell's picture apart besides its text and place in the bar.
enum CellLook
{
    // These bits are combined into the key's variant, so anything new that changes how a cell is
    // drawn needs a bit here, or a cell would show a picture made for another state.
    hasChange = 1 << 0,
    inSelection = 1 << 1,
    dropTarget = 1 << 2,
    playingBeat = 1 << 3,
    underCursor = 1 << 4,
    movedAway = 1 << 5,
    inPlayingBar = 1 << 6
};

// The smallest area holding every pixel that is not fully transparent.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // The pixels are read as PixelARGB below, so the image must be in ARGB format, as those made
    // by sprite() are.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // The bounds start inside out, so the first inked pixel sets all four. With ink only at (3, 5)
    // the result is (3, 5, 1, 1).
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    // No pixel had ink, so right never left -1.
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}
} // namespace

bool TimelineView::SpriteKey::operator< (const SpriteKey& other) const
{
    // All the fields have to take part: one left out would let two different pictures share an
    // entry. The text comes last, so strings are compared only when the numbers are equal.
    return std::tie (kind, variant, detail, width, height, text)
           < std::tie (other.kind, other.variant, other.detail, other.width, other.height, other.text);
}

// Returns the picture for the key, calling draw only when it is not cached. Whatever draw uses
// that can vary between calls belongs in the key. The result is returned by value, so it outlives
// a clearing of the cache, which a nested call from inside draw can cause.
template <typename Draw>
TimelineView::Sprite TimelineView::sprite (const SpriteKey& key, Draw&& draw)
{
    auto found = sprites.find (key);
    if (found != sprites.end())
        return found->second;

    // Chord names are few; a flood of distinct ones only costs a fresh start.
    if (sprites.size() > 2048)
        sprites.clear();
    juce::Image image (juce::Image::ARGB, std::max (1, key.width), std::max (1, key.height), true);
    {
        // The context lives in its own block so that drawing has ended before the pixels are read.
        juce::Graphics g (image);
        draw (g, juce::Rectangle<int> (0, 0, key.width, key.height));
    }
    Sprite picture;
    // Only the inked part is kept, with its offset, which spares copying transparent margins on
    // every paint. A drawing without ink is stored as an empty Sprite, so it is not tried again
    // and drawSprite skips it.
    const auto ink = inkBounds (image);
    if (! ink.isEmpty())
        picture = { ink == image.getBounds() ? image : image.getClippedImage (ink), ink.getPosition() };
    return sprites.emplace (key, std::move (picture)).first->second;
}

// x and y are where the uncropped picture would start; the offset puts the cropped part back in
// its place.
void TimelineView::drawSprite (juce::Graphics& g, const Sprite& picture, int x, int y)
{
    if (picture.image.isValid())
        g.drawImageAt (picture.image, x + picture.offset.x, y + picture.offset.y);
}

void TimelineView::paint (juce::Graphics& g)
{
    const ActivityScope scope (messageActivity, "paint");

    if (rows.empty())
    {
        g.setColour (palette::textMuted);
        g.setFont (juce::Font (13.0f, juce::Font::plain));
        g.drawFittedText (utf8 ("Henüz bölüm yok. Akor Sayfası'ndan ayıklayıp \"+ Ekle\" ile bölüm açın."),
                          getLocalBounds().reduced (12), juce::Justification::centredTop, 3, 0.0f);
        return;
    }

    const auto clip = g.getClipBounds();
    // Done once before any row is drawn, so the player's lock is not held while pictures are made.
    copyPlayerState (clip);

    // Everything below is a picture copied at full strength.
    g.setOpacity (1.0f);
    for (const auto& row : rows)
    {
        // The same test as in copyPlayerState: a row drawn here must have had its state copied in
        // this paint. Edges that only touch do not count: with a clip from 100 to 200, a row
        // starting at 200 or ending at 100 is skipped.
        if (row.header.getY() >= clip.getBottom() || rowBottom (row) <= clip.getY())
            continue;
        // The rows may be older than the player's sections, so the index is checked against both
        // the copied count and the cache before paintRow uses it.
        if (row.section < 0 || row.section >= playerState.sectionCount || row.section >= (int) sectionCache.size())
            continue;
        paintRow (g, row, clip);
    }
}

void TimelineView::copyPlayerState (const juce::Rectangle<int>& clip)
{
    const juce::ScopedLock sl (arr->lock);
    auto& state = playerState;
    state.deviceSection = arr->deviceSectionName();
    state.sectionCount = (int) arr->sections.size();
    // The list only grows, so entries past sectionCount can be left over from earlier paints;
    // bounds are checked against sectionCount, not the list's size.
    if (state.sections.size() < (size_t) state.sectionCount)
        state.sections.resize ((size_t) state.sectionCount);

    // The player plays one bar and beat at most: its own position while
    // following, else the device's; its own tests decide which sections show it.
    const int bpb = beatsPerBar();
    int bar = arr->syncBar;
    // Counts beats from the section's start: bar 2, beat 3 with four beats to the bar is 11. With
    // a known bar but no known beat, the bar can still be shown as playing.
    int beat = arr->syncBar >= 0 && arr->syncBeat >= 0 ? arr->syncBar * bpb + arr->syncBeat : -1;
    if (arr->follow)
    {
        // While following, the device's position is dropped altogether, even when followPos is
        // negative and nothing is shown as playing. Position 11 with four beats to the bar gives
        // bar 2.
        beat = arr->followPos;
        bar = beat >= 0 ? beat / bpb : -1;
    }

    for (const auto& row : rows)
    {
        if (row.header.getY() >= clip.getBottom() || rowBottom (row) <= clip.getY())
            continue;
        if (row.section < 0 || row.section >= state.sectionCount)
            continue;
        const auto& section = arr->sections[(size_t) row.section];
        auto& copy = state.sections[(size_t) row.section];
        copy.name = section.name;
        copy.loop = section.loop;
        // -1 stands for nothing playing here; bars and beats count from 0, so it matches none of
        // them when painting.
        copy.playingBar = bar >= 0 && arr->isPlayingBar (row.section, bar) ? bar : -1;
        copy.playingBeat = beat >= 0 && arr->isPlayingBeat (row.section, beat) ? beat : -1;
    }
}

void TimelineView::paintHeader (juce::Graphics& g, const RowLayout& row)
{
    const auto& state = playerState.sections[(size_t) row.section];
    const auto& info = sectionCache[(size_t) row.section];
    const auto& fonts = *kit;
    const int top = row.header.getY();

    const bool deviceSection = playerState.deviceSection.isNotEmpty() && state.name == playerState.deviceSection;
    // The variant packs both flags: 3 is a looping section that is also the device's current one.
    const SpriteKey nameKey { nameSprite, state.name, (state.loop ? 1 : 0) | (deviceSection ? 2 : 0), 0,
                              row.nameArea.getWidth(), row.nameArea.getHeight() };
    drawSprite (g, sprite (nameKey, [&] (juce::Graphics& s, juce::Rectangle<int> r)
    {
        s.setFont (fonts.name);
        s.setColour (deviceSection ? palette::green : palette::cyan);
        s.drawText ("[" + state.name + "]" + (state.loop ? " " + fonts.loopMark : juce::String()), r,
                    juce::Justification::centredLeft, true);
    }), row.nameArea.getX(), row.nameArea.getY());

    const SpriteKey lengthKey { lengthSprite, {}, info.bars, (int) info.changes.size(), 108, headerHeight };
    drawSprite (g, sprite (lengthKey, [&] (juce::Graphics& s, juce::Rectangle<int> r)
    {
        s.setFont (fonts.length);
        s.setColour (palette::textMuted);
        s.drawText (juce::String (info.bars) + fonts.barsWord + juce::String ((int) info.changes.size()) + " akor", r,
                    juce::Justification::centredLeft, true);
    }), row.nameArea.getRight(), top);

    const auto button = [this, &g, &fonts] (juce::Rectangle<int> area, const juce::String& label, juce::Colour colour,
                                            bool lit)
    {
        if (area.isEmpty())
            return;
        // The colour is part of the key, since the loop button keeps its label while its colour
        // changes.
        const SpriteKey key { buttonSprite, label, lit ? 1 : 0, (int) colour.getARGB(), area.getWidth(),
                              area.getHeight() };
        drawSprite (g, sprite (key, [&] (juce::Graphics& s, juce::Rectangle<int> r)
        {
            s.setColour (palette::panelHi);
            s.fillRoundedRectangle (r.toFloat(), 4.0f);
            if (lit)
            {
                s.setColour (palette::green.withAlpha (0.25f));
                s.fillRoundedRectangle (r.toFloat(), 4.0f);
            }
            s.setColour (palette::border);
            s.drawRoundedRectangle (outlineOf (r), 4.0f, 1.0f);
            s.setFont (fonts.button);
            s.setColour (colour);
            s.drawText (label, r, juce::Justification::centred, true);
        }), area.getX(), area.getY());
    };

    button (row.minusButton, "-", palette::text, false);
    const SpriteKey countKey { barCountSprite, {}, row.bars, 0, 34, headerHeight };
    drawSprite (g, sprite (countKey, [&] (juce::Graphics& s, juce::Rectangle<int> r)
    {
        s.setFont (fonts.button);
        s.setColour (palette::text);
        s.drawText (juce::String (row.bars), r, juce::Justification::centred, true);
    }), row.minusButton.getRight(), top);
    button (row.plusButton, "+", palette::text, false);
    button (row.upButton, fonts.up, palette::textDim, false);
    button (row.downButton, fonts.down, palette::textDim, false);
    button (row.loopButton, fonts.loopMark, state.loop ? palette::green : palette::textDim, state.loop);
    button (row.removeButton, "Sil", palette::red, false);
}

void TimelineView::paintRow (juce::Graphics& g, const RowLayout& row, const juce::Rectangle<int>& clip)
{
    if (row.header.intersects (clip))
        paintHeader (g, row);

    const auto& info = sectionCache[(size_t) row.section];
    const int totalBeats = row.bars * grid.beatsInBar;

    // Each cell finds its change by index instead of scanning the list.
    changeAtBeat.assign ((size_t) totalBeats, nullptr);
    // When several changes share a beat the first one wins, and those outside the row's bars are
    // left out. The pointers lead into the section cache, so it must not change until the row is
    // painted.
    for (const auto& change : info.changes)
        if (change.beat >= 0 && change.beat < totalBeats && changeAtBeat[(size_t) change.beat] == nullptr)
            changeAtBeat[(size_t) change.beat] = &change;

    for (int bar = 0; bar < row.bars; ++bar)
        paintBar (g, row, bar, clip);
}

// A bar is its panel's top strip with the bar number, then one picture per cell
// holding the panel beneath it, the cell's fill, lines, outlines and text.
void TimelineView::paintBar (juce::Graphics& g, const RowLayout& row, int bar, const juce::Rectangle<int>& clip)
{
    const int bpb = grid.beatsInBar;
    const auto first = cellBounds (row, bar * bpb);
    const juce::Rectangle<int> panel (first.getX(), first.getY() - numberBand, grid.barWidth, panelHeight);
    if (! panel.intersects (clip))
        return;

    const auto& fonts = *kit;
    const auto& state = playerState.sections[(size_t) row.section];
    const auto white = juce::Colours::white;
    const bool playingBar = bar == state.playingBar;
    // Called only from inside other drawings, so the panel is looked up only when a strip or a
    // cell has to be made.
    const auto panelPicture = [this, playingBar, white]
    {
        return sprite ({ panelSprite, {}, playingBar ? 1 : 0, 0, grid.barWidth, panelHeight },
                       [&] (juce::Graphics& s, juce::Rectangle<int> r)
        {
            s.setColour (white.withAlpha (0.03f));
            s.fillRoundedRectangle (r.toFloat(), 4.0f);
            const juce::Rectangle<float> outline (0.5f, 0.5f, (float) std::max (0, r.getWidth() - 1), 43.0f);
            s.setColour (playingBar ? palette::green : white.withAlpha (0.22f));
            s.drawRoundedRectangle (outline, 4.0f, playingBar ? 1.5f : 1.0f);
        });
    };

    // The strip is skipped when the clip starts at or below its lower edge, as when only cells
    // need repainting.
    if (panel.getY() + numberBand > clip.getY())
    {
        // Draws the whole panel into an image only numberBand high, which cuts off everything
        // below the strip.
        drawSprite (g, sprite ({ panelTopSprite, {}, playingBar ? 1 : 0, 0, grid.barWidth, numberBand },
                               [&] (juce::Graphics& s, juce::Rectangle<int>) { drawSprite (s, panelPicture(), 0, 0); }),
                    panel.getX(), panel.getY());
        drawSprite (g, sprite ({ numberSprite, {}, bar + 1, 0, 30, numberBand }, [&] (juce::Graphics& s, juce::Rectangle<int> r)
        {
            s.setFont (fonts.barNumber);
            s.setColour (palette::textDim);
            s.drawText (juce::String (bar + 1), r, juce::Justification::centredLeft, true);
        }), first.getX() + 4, panel.getY());
    }

    const bool hasSelection = selectionPresent() && selection.section == row.section;
    const int lower = selectionLower();
    const int upper = selectionUpper();
    const bool movingChange = dragMode == 2 && dragMoved;

    for (int k = 0; k < bpb; ++k)
    {
        const int beat = bar * bpb + k;
        const Cell cell { row.section, beat };
        const auto r = cellBounds (row, beat);
        if (! r.intersects (clip))
            continue;

        // In range because paintRow sized the list to bars times beats: the last cell of the last
        // bar is its last entry.
        const Change* change = changeAtBeat[(size_t) beat];
        int look = playingBar ? inPlayingBar : 0;
        // Only a cell with a change can be marked as moved away; the drag's start may be an empty
        // cell.
        if (change != nullptr)
            look |= hasChange | (movingChange && cell == dragStart ? movedAway : 0);
        if (hasSelection && beat >= lower && beat <= upper)
            look |= inSelection;
        if (cell == dropHover || (movingChange && cell == dragHover))
            look |= dropTarget;
        // A playing beat always lies in a playing bar.
        if (playingBar && beat == state.playingBeat)
            look |= playingBeat;
        if (cell == cursor)
            look |= underCursor;

        // k is in the key because the first cell has a stronger fill and no dividing line, and
        // each cell shows a different slice of the panel.
        const SpriteKey key { cellSprite, change != nullptr ? change->name : fonts.dot, look, k, r.getWidth(),
                              r.getHeight() };
        drawSprite (g, sprite (key, [&] (juce::Graphics& s, juce::Rectangle<int> area)
        {
            // Shifts the panel so that this cell's slice lands at the origin: with cells 30 wide,
            // the third cell draws it at x = -60. The image's edges cut off the rest.
            drawSprite (s, panelPicture(), -k * grid.cellWidth, -numberBand);

            // Later tests override earlier ones: a drop target hides the selection's colour, which
            // hides that of a change. Only one fill is laid on, so the translucent colours do not
            // add up.
            auto fill = white.withAlpha (k == 0 ? 0.1f : 0.04f);
            if ((look & hasChange) != 0)
                fill = palette::cyan.withAlpha (0.2f);
            if ((look & inSelection) != 0)
                fill = palette::orange.withAlpha ((look & hasChange) != 0 ? 0.4f : 0.25f);
            if ((look & dropTarget) != 0)
                fill = palette::cyan.withAlpha (0.35f);
            s.setColour (fill);
            s.fillRect (area);

            if (k > 0)
            {
                s.setColour (white.withAlpha (0.14f));
                s.drawVerticalLine (area.getX(), (float) area.getY(), (float) area.getBottom());
            }
            if ((look & hasChange) != 0)
            {
                s.setColour (palette::cyan.withAlpha (0.45f));
                s.drawRect (area, 1);
            }
            if ((look & playingBeat) != 0)
            {
                s.setColour (palette::green);
                s.drawRect (insetOutline (area), 2);
            }
            if ((look & underCursor) != 0)
            {
                // Drawn after the playing beat's frame and in the same place, so a cell that has
                // both shows yellow.
                s.setColour (juce::Colours::yellow);
                s.drawRect (insetOutline (area), 2);
            }

            if (change != nullptr)
            {
                s.setFont (fonts.chord);
                s.setColour ((look & movedAway) != 0 ? palette::cyan.withAlpha (0.4f) : palette::cyan);
                s.drawText (change->name, area, juce::Justification::centred, true);
            }
            else
            {
                s.setFont (fonts.empty);
                s.setColour (white.withAlpha (0.3f));
                s.drawText (fonts.dot, area, juce::Justification::centred, true);
            }
        }), r.getX(), r.getY());
    }
}

} // namespace plexa
