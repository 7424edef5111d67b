#include "app/views/TimelineView.h"

#include "app/Palette.h"
#include "tracing/ActivityScope.h"

#include <algorithm>
#include <tuple>

namespace plexa
{

namespace
{
constexpr int rowLeft = 8;
constexpr int firstRowTop = 8;
constexpr int headerHeight = 26;
constexpr int gridOffset = 30;  // header top to the top of the bar grid
constexpr int rowOverhead = 40; // header and spacing of a row besides its lines
constexpr int linePitch = 50;
constexpr int cellHeight = 34;
constexpr int numberBand = 10; // bar-number strip above a bar's cells
constexpr int barGap = 6;
constexpr int panelHeight = 44;
constexpr int dragThreshold = 6;

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

int ceilDiv (int a, int b)
{
    return (a + b - 1) / b;
}

// The outline of a button or panel: on the pixel centres, one pixel smaller.
juce::Rectangle<float> outlineOf (juce::Rectangle<int> r)
{
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) std::max (0, r.getWidth() - 1),
             (float) std::max (0, r.getHeight() - 1) };
}

juce::Rectangle<int> insetOutline (juce::Rectangle<int> r)
{
    return { r.getX() + 1, r.getY() + 1, std::max (0, r.getWidth() - 2), std::max (0, r.getHeight() - 2) };
}

} // namespace

// Fonts and texts made once for the view's life, never per paint, row or cell.
struct TimelineView::PaintKit
{
    juce::Font name { 13.0f, juce::Font::bold };
    juce::Font length { 11.0f, juce::Font::plain };
    juce::Font button { 12.0f, juce::Font::bold };
    juce::Font barNumber { 9.0f, juce::Font::bold };
    juce::Font chord { 11.5f, juce::Font::bold };
    juce::Font empty { 11.5f, juce::Font::plain };
    juce::String loopMark = utf8 ("↻");
    juce::String up = utf8 ("▲");
    juce::String down = utf8 ("▼");
    juce::String barsWord = utf8 (" ölçü, ");
    juce::String dot = juce::String::charToString ((juce::juce_wchar) 0x00B7);
};

namespace
{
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
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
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
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}
} // namespace

bool TimelineView::SpriteKey::operator< (const SpriteKey& other) const
{
    return std::tie (kind, variant, detail, width, height, text)
           < std::tie (other.kind, other.variant, other.detail, other.width, other.height, other.text);
}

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
        juce::Graphics g (image);
        draw (g, juce::Rectangle<int> (0, 0, key.width, key.height));
    }
    Sprite picture;
    const auto ink = inkBounds (image);
    if (! ink.isEmpty())
        picture = { ink == image.getBounds() ? image : image.getClippedImage (ink), ink.getPosition() };
    return sprites.emplace (key, std::move (picture)).first->second;
}

void TimelineView::drawSprite (juce::Graphics& g, const Sprite& picture, int x, int y)
{
    if (picture.image.isValid())
        g.drawImageAt (picture.image, x + picture.offset.x, y + picture.offset.y);
}

int timelineCellWidth (int beatsInBar)
{
    return std::max (22, 160 / std::max (1, beatsInBar));
}

int timelineBarsPerLine (int beatsInBar, int viewWidth)
{
    const int barPitch = beatsInBar * timelineCellWidth (beatsInBar) + barGap;
    return std::max (1, (viewWidth - 10) / barPitch);
}

TimelineView::TimelineView (ArrangementPlayer* player) : arr (player), kit (std::make_unique<PaintKit>())
{
    setWantsKeyboardFocus (true);
}

TimelineView::~TimelineView() = default;

//==============================================================================
void TimelineView::rebuild()
{
    const ActivityScope scope (messageActivity, "rebuild");
    rows.clear();
    analyseRows();

    grid.beatsInBar = analysedBeatsInBar;
    grid.cellWidth = timelineCellWidth (grid.beatsInBar);
    grid.barWidth = grid.beatsInBar * grid.cellWidth;
    grid.barPitch = grid.barWidth + barGap;
    grid.barsPerLine = timelineBarsPerLine (grid.beatsInBar, getWidth());
    grid.viewWidth = getWidth();
    if (spriteCellWidth != grid.cellWidth)
    {
        sprites.clear();
        spriteCellWidth = grid.cellWidth;
    }

    const int sectionCount = (int) sectionCache.size();
    rows.reserve ((size_t) sectionCount);

    int top = firstRowTop;
    for (int i = 0; i < sectionCount; ++i)
    {
        const auto& info = sectionCache[(size_t) i];

        RowLayout row;
        row.section = i;
        row.header = { rowLeft, top, std::max (0, getWidth() - 16), headerHeight };
        auto pieces = row.header;
        row.nameArea = pieces.removeFromLeft (90);
        pieces.removeFromLeft (110);
        row.minusButton = pieces.removeFromLeft (24);
        pieces.removeFromLeft (34);
        row.plusButton = pieces.removeFromLeft (24);
        pieces.removeFromLeft (8);
        row.upButton = pieces.removeFromLeft (26);
        pieces.removeFromLeft (4);
        row.downButton = pieces.removeFromLeft (26);
        pieces.removeFromLeft (6);
        row.loopButton = pieces.removeFromLeft (30);
        row.removeButton = pieces.removeFromRight (44);
        row.gridY = top + gridOffset;
        row.bars = info.bars;

        top += rowOverhead + linePitch * ceilDiv (row.bars, grid.barsPerLine);
        rows.push_back (row);
    }

    const int rowCount = (int) rows.size();
    if (cursor.section >= rowCount)
        cursor = {};
    else if (cursor.section >= 0)
    {
        const int length = sectionBeats (cursor.section);
        if (cursor.beat >= length)
            cursor.beat = std::max (0, length - grid.beatsInBar);
    }

    if (selection.section >= rowCount)
        selection = {};
    else if (selection.section >= 0)
    {
        const int last = sectionBeats (selection.section) - 1;
        selection.start = std::min (selection.start, last);
        selection.end = std::min (selection.end, last);
    }

    setSize (std::max (200, getWidth()), rows.empty() ? 68 : top + 8);

    repaint();
    if (onCursorChanged)
        onCursorChanged();
}

void TimelineView::analyseRows()
{
    // The lock is held only to copy the texts: the MIDI beat handler waits for it.
    int beatsInBar = 0;
    {
        const juce::ScopedLock sl (arr->lock);
        beatsInBar = beatsPerBar();
        rowTexts.resize (arr->sections.size());
        for (size_t i = 0; i < rowTexts.size(); ++i)
            rowTexts[i] = arr->sections[i].chords;
    }

    // Entries made under another meter, or past a list changed from outside, are stale.
    const size_t count = rowTexts.size();
    const size_t kept = beatsInBar == analysedBeatsInBar
                            ? std::min ({ analysedTexts.size(), sectionCache.size(), count })
                            : 0;
    analysedBeatsInBar = beatsInBar;
    sectionCache.resize (count);
    analysedTexts.resize (count);
    for (size_t i = 0; i < count; ++i)
    {
        if (i < kept && analysedTexts[i] == rowTexts[i])
            continue;
        sectionCache[i] = analyseRow ((int) i, rowTexts[i], beatsInBar);
        analysedTexts[i] = rowTexts[i];
    }

    // The row reader takes the meter itself: after a change meanwhile, remember nothing.
    if (beatsPerBar() != beatsInBar)
        analysedTexts.clear();
}

void TimelineView::resized()
{
    // The height is the view's own, set by rebuild: only a new width needs a new layout.
    if (getWidth() != grid.viewWidth)
        rebuild();
}

int TimelineView::barsPerLine() const
{
    return grid.barsPerLine;
}

int TimelineView::sectionBeats (int section) const
{
    for (const auto& row : rows)
        if (row.section == section)
            return row.bars * grid.beatsInBar;
    return 0;
}

juce::Rectangle<int> TimelineView::cellBounds (const RowLayout& row, int beat) const
{
    const int bar = beat / grid.beatsInBar;
    const int k = beat % grid.beatsInBar;
    const int x = rowLeft + (bar % grid.barsPerLine) * grid.barPitch + k * grid.cellWidth;
    const int y = row.gridY + (bar / grid.barsPerLine) * linePitch + numberBand;
    return { x, y, grid.cellWidth, cellHeight };
}

int TimelineView::rowBottom (const RowLayout& row) const
{
    return row.header.getY() + rowOverhead + linePitch * ceilDiv (row.bars, grid.barsPerLine);
}

TimelineView::Hit TimelineView::hitAt (juce::Point<int> point) const
{
    for (const auto& row : rows)
    {
        const std::pair<const juce::Rectangle<int>*, HitKind> areas[] = {
            { &row.nameArea, HitKind::name },       { &row.minusButton, HitKind::barsMinus },
            { &row.plusButton, HitKind::barsPlus }, { &row.upButton, HitKind::moveUp },
            { &row.downButton, HitKind::moveDown }, { &row.removeButton, HitKind::remove },
            { &row.loopButton, HitKind::loop },
        };
        for (const auto& [area, kind] : areas)
            if (area->contains (point))
                return { kind, row.section, -1 };

        // Cells and bar numbers lie on a regular grid: find the bar and line by arithmetic.
        const int dx = point.x - rowLeft;
        const int dy = point.y - row.gridY;
        if (dx < 0 || dy < 0)
            continue;
        const int column = dx / grid.barPitch;
        const int xInBar = dx - column * grid.barPitch;
        const int line = dy / linePitch;
        const int yInLine = dy - line * linePitch;
        const int bar = line * grid.barsPerLine + column;
        if (column >= grid.barsPerLine || xInBar >= grid.barWidth || bar >= row.bars)
            continue;
        if (yInLine >= numberBand && yInLine < numberBand + cellHeight)
            return { HitKind::cell, row.section, bar * grid.beatsInBar + xInBar / grid.cellWidth };
        if (yInLine < numberBand)
            return { HitKind::barNumber, row.section, bar };
    }
    return {};
}

//==============================================================================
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
    copyPlayerState (clip);

    // Everything below is a picture copied at full strength.
    g.setOpacity (1.0f);
    for (const auto& row : rows)
    {
        if (row.header.getY() >= clip.getBottom() || rowBottom (row) <= clip.getY())
            continue;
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
    if (state.sections.size() < (size_t) state.sectionCount)
        state.sections.resize ((size_t) state.sectionCount);

    // The player plays one bar and beat at most: its own position while
    // following, else the device's; its own tests decide which sections show it.
    const int bpb = beatsPerBar();
    int bar = arr->syncBar;
    int beat = arr->syncBar >= 0 && arr->syncBeat >= 0 ? arr->syncBar * bpb + arr->syncBeat : -1;
    if (arr->follow)
    {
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

    if (panel.getY() + numberBand > clip.getY())
    {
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

        const Change* change = changeAtBeat[(size_t) beat];
        int look = playingBar ? inPlayingBar : 0;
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

        const SpriteKey key { cellSprite, change != nullptr ? change->name : fonts.dot, look, k, r.getWidth(),
                              r.getHeight() };
        drawSprite (g, sprite (key, [&] (juce::Graphics& s, juce::Rectangle<int> area)
        {
            drawSprite (s, panelPicture(), -k * grid.cellWidth, -numberBand);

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

//==============================================================================
bool TimelineView::cursorValid() const
{
    return cursor.section >= 0 && cursor.section < (int) rows.size() && cursor.beat >= 0
           && cursor.beat < sectionBeats (cursor.section);
}

bool TimelineView::selectionPresent() const
{
    return selection.section >= 0 && selection.start >= 0 && selection.end >= 0 && selection.start != selection.end;
}

int TimelineView::selectionLower() const
{
    return std::min (selection.start, selection.end);
}

int TimelineView::selectionUpper() const
{
    return std::max (selection.start, selection.end);
}

bool TimelineView::selectionAnchoredIn (int section) const
{
    return selection.section == section && selection.start >= 0;
}

void TimelineView::clearSelection()
{
    selection = {};
}

const Change* TimelineView::cachedChangeAt (int section, int beat) const
{
    if (section < 0 || section >= (int) sectionCache.size())
        return nullptr;
    for (const auto& change : sectionCache[(size_t) section].changes)
        if (change.beat == beat)
            return &change;
    return nullptr;
}

void TimelineView::setCursor (int section, int beat, bool keepSelection)
{
    if (section < 0 || section >= (int) rows.size())
        return;
    cursor = { section, juce::jlimit (0, std::max (0, sectionBeats (section) - 1), beat) };
    if (! keepSelection)
        clearSelection();
    if (cursorValid())
        scrollToCursor();
    repaint();
    if (onCursorChanged)
        onCursorChanged();
}

void TimelineView::moveCursorTo (int section, int beat, bool shift)
{
    const int target = beat < 0 ? 0 : std::min (beat, std::max (0, sectionBeats (section) - 1));
    if (shift && section == cursor.section)
    {
        if (selectionPresent() && selection.section == section)
            selection.end = target;
        else
            selection = { section, cursor.beat, target };
        setCursor (section, target, true);
    }
    else
    {
        setCursor (section, target, false);
    }
}

void TimelineView::scrollToCursor()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr || ! cursorValid())
        return;

    auto cell = cellBounds (rows[(size_t) cursor.section], cursor.beat);
    if (auto* viewed = viewport->getViewedComponent(); viewed != nullptr && viewed != this)
        cell = viewed->getLocalArea (this, cell);

    const auto area = viewport->getViewArea();
    if (cell.getY() < area.getY() || cell.getBottom() > area.getBottom())
        viewport->setViewPosition (area.getX(), std::max (0, cell.getY() - area.getHeight() / 2));
}

void TimelineView::notifyCursorChanged()
{
    repaint();
    if (onCursorChanged)
        onCursorChanged();
}

void TimelineView::advanceCursor()
{
    if (! cursorValid())
        return;

    const int section = cursor.section;
    const int next = (cursor.beat / grid.beatsInBar + 1) * grid.beatsInBar;
    if (next < sectionBeats (section))
    {
        setCursor (section, next, false);
    }
    else if (section + 1 < (int) rows.size())
    {
        setCursor (section + 1, 0, false);
    }
    else
    {
        arr->setBars (section, rows[(size_t) section].bars + 1);
        if (onEdited)
            onEdited();
        setCursor (section, next, false);
    }
}

void TimelineView::placeAtCursor()
{
    const ActivityScope scope (messageActivity, "placeAtCursor");
    if (! cursorValid())
        return;
    if (onPlaceAtCursor)
        onPlaceAtCursor (cursor.section, cursor.beat);
    advanceCursor();
}

//==============================================================================
void TimelineView::copySelection()
{
    if (selectionPresent())
        arr->copyRange (selection.section, selectionLower(), selectionUpper());
    else if (cursorValid())
    {
        const int bar = cursor.beat / grid.beatsInBar;
        arr->copyBars (cursor.section, bar, bar);
    }
    repaint();
    if (onCursorChanged)
        onCursorChanged();
}

void TimelineView::cutSelection()
{
    const bool hasSelection = selectionPresent();
    if (! hasSelection && ! cursorValid())
        return;

    copySelection();
    if (hasSelection)
        arr->deleteRange (selection.section, selectionLower(), selectionUpper());
    else
    {
        const int bar = cursor.beat / grid.beatsInBar;
        arr->clearBars (cursor.section, bar, bar);
    }
    clearSelection();
    if (onEdited)
        onEdited();
}

void TimelineView::pasteAtCursor (bool insert)
{
    if (! cursorValid())
        return;

    int clipboardBeats = 0;
    {
        const juce::ScopedLock sl (arr->lock);
        if (! arr->clipboard.valid)
            return;
        clipboardBeats = arr->clipboard.beats;
    }

    const int section = cursor.section;
    const int target = cursor.beat + clipboardBeats;
    if (insert)
        arr->insertClipboard (section, cursor.beat);
    else
        arr->pasteOverwrite (section, cursor.beat);
    if (onEdited)
        onEdited();

    if (target < sectionBeats (section))
        setCursor (section, target, false);
    else if (section + 1 < (int) rows.size())
        setCursor (section + 1, 0, false);
    else
        setCursor (section, sectionBeats (section) - 1, false);
}

void TimelineView::deleteSelection()
{
    if (selectionPresent())
    {
        arr->deleteRange (selection.section, selectionLower(), selectionUpper());
        clearSelection();
    }
    else if (cursorValid())
    {
        arr->deleteChange (cursor.section, cursor.beat);
    }
    else
    {
        return;
    }
    if (onEdited)
        onEdited();
}

juce::String TimelineView::statusText()
{
    if (! cursorValid())
        return utf8 ("İmleç: yok (bir hücreye tıkla)");

    const int bpb = grid.beatsInBar;
    juce::String text;
    const juce::ScopedLock sl (arr->lock);
    if (cursor.section < (int) arr->sections.size())
        text = utf8 ("İmleç: [") + arr->sections[(size_t) cursor.section].name + utf8 ("] ölçü ")
               + juce::String (cursor.beat / bpb + 1) + "." + juce::String (cursor.beat % bpb + 1);

    if (selectionPresent())
    {
        const int n = selectionUpper() - selectionLower() + 1;
        text << utf8 ("  ·  Seçim: ");
        if (n % bpb != 0)
            text << juce::String (n) << utf8 (" vuruş");
        else
            text << juce::String (n / bpb) << utf8 (" ölçü");
    }
    return text;
}

//==============================================================================
bool TimelineView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);

    if (code == juce::KeyPress::escapeKey && plain)
    {
        clearSelection();
        notifyCursorChanged();
        return true;
    }
    if (! cursorValid() && ! selectionPresent())
        return false;

    if (mods.isCtrlDown())
    {
        if (letter == 'C')
        {
            copySelection();
            return true;
        }
        if (letter == 'X')
        {
            cutSelection();
            return true;
        }
        if (letter == 'V')
        {
            pasteAtCursor (mods.isShiftDown());
            return true;
        }
    }
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && plain)
    {
        deleteSelection();
        return true;
    }
    if (code == juce::KeyPress::returnKey && plain)
    {
        placeAtCursor();
        return true;
    }
    if (! cursorValid() || mods.isCtrlDown())
        return false;

    const bool shift = mods.isShiftDown();
    const int step = mods.isAltDown() ? 1 : grid.beatsInBar;
    const int section = cursor.section;
    const int beat = cursor.beat;
    if (code == juce::KeyPress::leftKey)
        moveCursorTo (section, beat - step, shift);
    else if (code == juce::KeyPress::rightKey)
        moveCursorTo (section, beat + step, shift);
    else if (code == juce::KeyPress::upKey)
    {
        if (section > 0)
            moveCursorTo (section - 1, beat, shift);
    }
    else if (code == juce::KeyPress::downKey)
    {
        if (section + 1 < (int) rows.size())
            moveCursorTo (section + 1, beat, shift);
    }
    else if (code == juce::KeyPress::homeKey)
        moveCursorTo (section, 0, shift);
    else if (code == juce::KeyPress::endKey)
        moveCursorTo (section, sectionBeats (section) - grid.beatsInBar, shift);
    else
        return false;
    return true;
}

//==============================================================================
void TimelineView::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (hitAt (event.getPosition()).kind != HitKind::none ? juce::MouseCursor::PointingHandCursor
                                                                       : juce::MouseCursor::NormalCursor);
}

void TimelineView::mouseDown (const juce::MouseEvent& event)
{
    const ActivityScope scope (messageActivity, "mouseDown");
    grabKeyboardFocus();
    dragMode = 0;
    dragStart.section = -1;

    const auto hit = hitAt (event.getPosition());
    const auto screen = event.getScreenPosition();
    switch (hit.kind)
    {
        case HitKind::none:
            clearSelection();
            notifyCursorChanged();
            break;
        case HitKind::barNumber:
            pressBarNumber (hit, juce::ModifierKeys::getCurrentModifiers());
            break;
        case HitKind::cell:
            pressCell (hit, event);
            break;
        case HitKind::name:
            if (onNameClicked)
                onNameClicked (hit.section, screen);
            break;
        case HitKind::barsMinus:
        case HitKind::barsPlus:
            arr->setBars (hit.section, rows[(size_t) hit.section].bars + (hit.kind == HitKind::barsPlus ? 1 : -1));
            if (onEdited)
                onEdited();
            break;
        case HitKind::moveUp:
        case HitKind::moveDown:
            arr->moveSection (hit.section, hit.kind == HitKind::moveDown ? 1 : -1);
            if (onEdited)
                onEdited();
            break;
        case HitKind::remove:
            confirmRemove (hit.section);
            break;
        case HitKind::loop:
            arr->toggleLoop (hit.section);
            repaint();
            break;
    }
}

void TimelineView::pressBarNumber (const Hit& hit, const juce::ModifierKeys& modifiers)
{
    const int first = hit.beat * grid.beatsInBar;
    const int last = first + grid.beatsInBar - 1;
    if (modifiers.isShiftDown() && selectionAnchoredIn (hit.section))
        selection.end = last > selection.start ? last : first;
    else
        selection = { hit.section, first, last };
    setCursor (hit.section, first, true);
}

void TimelineView::pressCell (const Hit& hit, const juce::MouseEvent& event)
{
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();
    const Cell cell { hit.section, hit.beat };

    if (event.mods.isRightButtonDown())
    {
        const juce::ScopedLock sl (arr->lock);
        const Change* change = cachedChangeAt (hit.section, hit.beat);
        if (cursor != cell)
            setCursor (hit.section, hit.beat, true);
        if (onCellPopup)
            onCellPopup (hit.section, hit.beat, change, event.getScreenPosition());
        return;
    }
    if (modifiers.isShiftDown())
    {
        if (! selectionAnchoredIn (hit.section))
        {
            selection.section = hit.section;
            selection.start = cursorValid() && cursor.section == hit.section ? cursor.beat : hit.beat;
        }
        selection.end = hit.beat;
        setCursor (hit.section, hit.beat, true);
        return;
    }

    dragMode = modifiers.isCtrlDown() && cachedChangeAt (hit.section, hit.beat) != nullptr ? 2 : 1;
    dragStart = cell;
    dragMoved = false;
    setCursor (hit.section, hit.beat, false);
}

void TimelineView::confirmRemove (int section)
{
    juce::String name;
    {
        const juce::ScopedLock sl (arr->lock);
        if (section < 0 || section >= (int) arr->sections.size())
            return;
        name = arr->sections[(size_t) section].name;
    }

    juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, utf8 ("Bölümü sil"), "[" + name + utf8 ("] bölümü silinsin mi?"),
        "Sil", utf8 ("İptal"), this,
        juce::ModalCallbackFunction::create ([safeThis = juce::Component::SafePointer<TimelineView> (this),
                                              section] (int result)
        {
            auto* view = safeThis.getComponent();
            if (view == nullptr || result != 1)
                return;
            view->arr->deleteSection (section);
            if (view->onEdited)
                view->onEdited();
        }));
}

void TimelineView::mouseDrag (const juce::MouseEvent& event)
{
    if (dragMode == 0)
        return;
    if (! dragMoved)
    {
        if (event.getDistanceFromDragStart() <= dragThreshold)
            return;
        dragMoved = true;
    }

    const auto hit = hitAt (event.getPosition());
    const bool inStartSection = hit.kind == HitKind::cell && hit.section == dragStart.section;
    if (dragMode == 1)
    {
        if (! inStartSection)
            return;
        selection = { hit.section, dragStart.beat, hit.beat };
        cursor.beat = hit.beat;
        notifyCursorChanged();
    }
    else if (dragMode == 2)
    {
        dragHover = inStartSection ? Cell { hit.section, hit.beat } : Cell {};
        repaint();
    }
}

void TimelineView::mouseUp (const juce::MouseEvent& event)
{
    if (dragMoved)
    {
        const auto from = dragStart;
        const auto to = dragHover;
        const bool move = dragMode == 2 && to.section == from.section && to.beat >= 0 && to.beat != from.beat;
        dragMoved = false;
        dragMode = 0;
        dragStart.section = -1;
        dragHover = {};
        if (move)
        {
            arr->moveChange (from.section, from.beat, to.beat);
            setCursor (from.section, to.beat, false);
            if (onEdited)
                onEdited();
        }
        repaint();
        return;
    }

    const int mode = dragMode;
    dragMode = 0;
    dragStart.section = -1;
    if (mode == 2 && event.mouseWasClicked() && onAudition)
    {
        const juce::ScopedLock sl (arr->lock);
        if (const auto* change = cachedChangeAt (cursor.section, cursor.beat))
            onAudition (change->root, change->type);
    }
}

void TimelineView::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto hit = hitAt (event.getPosition());
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();
    if (hit.kind != HitKind::cell || event.mods.isRightButtonDown() || modifiers.isShiftDown()
        || modifiers.isCtrlDown() || modifiers.isAltDown())
        return;
    dragMode = 0;
    dragMoved = false;
    setCursor (hit.section, hit.beat, false);
    placeAtCursor();
}

//==============================================================================
bool TimelineView::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.isInt();
}

void TimelineView::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void TimelineView::itemDragMove (const SourceDetails& details)
{
    const auto hit = hitAt (details.localPosition);
    const Cell target = hit.kind == HitKind::cell ? Cell { hit.section, hit.beat } : Cell {};
    if (target != dropHover)
    {
        dropHover = target;
        repaint();
    }
}

void TimelineView::itemDragExit (const SourceDetails&)
{
    dropHover = {};
    repaint();
}

void TimelineView::itemDropped (const SourceDetails& details)
{
    const auto hit = hitAt (details.localPosition);
    dropHover = {};
    repaint();
    if (hit.kind != HitKind::cell || ! onDrop)
        return;
    setCursor (hit.section, hit.beat, false);
    onDrop (hit.section, hit.beat, (int) details.description);
    advanceCursor();
}

} // namespace plexa
