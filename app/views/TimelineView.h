#pragma once

#include "notation/ChordRow.h"
#include "player/ArrangementPlayer.h"
#include "player/SectionInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace plexa
{

// The arrangement grid: one row per section (a header line with its buttons and
// a grid of bars, a cell per beat), the cursor, the selection and the position
// the device is playing. Message thread only; reads the player under its lock.
class TimelineView : public juce::Component,
                     public juce::DragAndDropTarget
{
public:
    struct RowLayout
    {
        int section = -1;
        juce::Rectangle<int> header, nameArea, minusButton, plusButton, upButton, downButton, removeButton,
            loopButton;
        int gridY = 0;
        int bars = 1;
    };

    enum class HitKind
    {
        none = 0,
        cell = 1,
        name = 2,
        barsMinus = 3,
        barsPlus = 4,
        moveUp = 5,
        moveDown = 6,
        remove = 7,
        barNumber = 8,
        loop = 11
    };

    struct Hit
    {
        HitKind kind = HitKind::none;
        int section = -1;
        int beat = -1; // the beat of a cell, the bar of a bar number, -1 for a header area
    };

    struct Cell
    {
        int section = -1;
        int beat = -1;
        bool operator== (const Cell& other) const { return section == other.section && beat == other.beat; }
        bool operator!= (const Cell& other) const { return ! operator== (other); }
    };

    struct Selection
    {
        int section = -1;
        int start = -1; // the anchor
        int end = -1;   // the moving end; either side of the anchor
    };

    // The player is not owned and must outlive the view.
    explicit TimelineView (ArrangementPlayer* player);
    ~TimelineView() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // Re-analyses every section and lays the rows out anew.
    void rebuild();

    // Geometry of the last rebuild.
    int barsPerLine() const;
    int sectionBeats (int section) const;
    juce::Rectangle<int> cellBounds (const RowLayout& row, int beat) const;
    Hit hitAt (juce::Point<int> point) const;

    bool cursorValid() const;
    bool selectionPresent() const;
    void placeAtCursor();
    void advanceCursor();
    juce::String statusText();

    std::function<void (int section, int beat)> onPlaceAtCursor;
    std::function<void (int section, int beat, int value)> onDrop;
    std::function<void (int root, int type)> onAudition;
    std::function<void (int section, int beat, const Change* change, juce::Point<int> screenPos)> onCellPopup;
    std::function<void (int section, juce::Point<int> screenPos)> onNameClicked;
    std::function<void()> onEdited;
    std::function<void()> onCursorChanged;

    Cell cursor;
    Selection selection;
    std::vector<RowLayout> rows;
    std::vector<SectionInfo> sectionCache;
    ArrangementPlayer* arr;
    int dragMode = 0; // 0 none, 1 selecting by dragging, 2 moving a change
    Cell dragStart;
    Cell dragHover;
    Cell dropHover;
    bool dragMoved = false;

private:
    // The grid quantities under the beats per bar and width of the last rebuild,
    // so that painting and hit testing always agree with the rows laid out.
    struct Grid
    {
        int beatsInBar = 4;
        int cellWidth = 40;
        int barWidth = 160;
        int barPitch = 166;
        int barsPerLine = 1;
        int viewWidth = -1; // the width the rows were laid out for
    };

    void setCursor (int section, int beat, bool keepSelection);
    void moveCursorTo (int section, int beat, bool shift);
    void scrollToCursor();
    void notifyCursorChanged();
    void copySelection();
    void cutSelection();
    void pasteAtCursor (bool insert);
    void deleteSelection();
    void clearSelection();
    int selectionLower() const;
    int selectionUpper() const;
    bool selectionAnchoredIn (int section) const;
    const Change* cachedChangeAt (int section, int beat) const;

    void pressCell (const Hit& hit, const juce::MouseEvent& event);
    void pressBarNumber (const Hit& hit, const juce::ModifierKeys& modifiers);
    void confirmRemove (int section);
    int rowBottom (const RowLayout& row) const;

    // What painting needs of the player, copied under its lock so that drawing
    // runs without it: the MIDI beat handler waits for that lock, and a chord
    // must never wait for pixels. Reused from paint to paint.
    struct SectionState
    {
        juce::String name;
        bool loop = false;
        int playingBar = -1;
        int playingBeat = -1;
    };
    struct PlayerState
    {
        juce::String deviceSection;
        int sectionCount = 0;
        std::vector<SectionState> sections;
    };
    void copyPlayerState (const juce::Rectangle<int>& clip);

    struct PaintKit;
    void paintRow (juce::Graphics& g, const RowLayout& row, const juce::Rectangle<int>& clip);
    void paintHeader (juce::Graphics& g, const RowLayout& row);
    void paintBar (juce::Graphics& g, const RowLayout& row, int bar, const juce::Rectangle<int>& clip);

    // Pictures of what repeats on the grid (bar panels, whole cells with their
    // text, header texts and buttons), drawn once and copied. Each keeps only
    // the part that has ink, so copying it touches as few pixels as possible.
    struct SpriteKey
    {
        int kind = 0;
        juce::String text;
        int variant = 0;
        int detail = 0;
        int width = 0;
        int height = 0;
        bool operator< (const SpriteKey& other) const;
    };
    struct Sprite
    {
        juce::Image image;
        juce::Point<int> offset;
    };
    template <typename Draw>
    Sprite sprite (const SpriteKey& key, Draw&& draw);
    void drawSprite (juce::Graphics& g, const Sprite& picture, int x, int y);

    // Rebuild copies the rows' texts under the player's lock and analyses them
    // after releasing it; a row whose text and meter are unchanged keeps its analysis.
    void analyseRows();
    std::vector<juce::String> rowTexts;
    std::vector<juce::String> analysedTexts;
    int analysedBeatsInBar = 0;

    Grid grid;
    PlayerState playerState;
    std::unique_ptr<PaintKit> kit;
    // Each painted row's change per beat, reused from paint to paint.
    std::vector<const Change*> changeAtBeat;
    std::map<SpriteKey, Sprite> sprites;
    int spriteCellWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineView)
};

// The grid quantities for a beats per bar and a view width.
int timelineCellWidth (int beatsInBar);
int timelineBarsPerLine (int beatsInBar, int viewWidth);

} // namespace plexa
