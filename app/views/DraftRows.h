#pragma once

#include "player/ArrangementPlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace plexa
{

// A bar count as the song tab writes it: at most six significant digits, no
// trailing zeros (4, 2.5, 0.75, 0.333333).
juce::String barsText (double bars);

// A section name as typed in a draft row, without what the song file cannot
// hold in a name: "]" ends the name there, a line break ends the line.
juce::String draftSectionName (const juce::String& typed);

// A row's chord editor. Only the focused one has a caret: every caret runs a
// timer, and a song of thousands of sections would flood the message loop.
// A row longer than a line can show holds only its start until it is focused:
// the editor lays out all of its text on every change and paint.
class DraftChordEditor : public juce::TextEditor
{
public:
    // Characters shown of a long row while it is not being edited; wider than any screen.
    static constexpr int shownWhileIdle = 2000;

    DraftChordEditor();
    void showChords (const juce::String& text); // without a change notification
    juce::String chords() const;                // the whole row, shown in full or not

    // The editor tells of its changes from the message loop: until then the row holds
    // text its section has not been given.
    const juce::String& storedChords() const { return stored; }
    void chordsStored (const juce::String& text) { stored = text; }
    bool hasUnstoredEdit() const { return chords() != stored; }

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    bool showsStartOfHiddenRow() const;

    juce::String hiddenWhole; // the whole row while only its start is shown
    bool showsStartOnly = false;
    juce::String stored;      // the row as its section holds it
};

// The per-section editor rows of the song page: name, chord row, length, removal.
// Only the rows in view (and a margin around it) have widgets: a song of a
// hundred thousand sections would otherwise make four hundred thousand of them.
// Tab and Shift+Tab still walk every row, and the view follows the focus.
class DraftRows : public juce::Component,
                  private juce::FocusChangeListener
{
public:
    // The widgets of one row; destroyed in the order remove, bars, chords, name.
    // All four are null while the row is out of view.
    struct RowEditor
    {
        std::unique_ptr<juce::Label> name;
        std::unique_ptr<DraftChordEditor> chords;
        std::unique_ptr<juce::Label> bars;
        std::unique_ptr<juce::TextButton> remove;

        // The four, in the row's order from the left; null while the row is out of view.
        std::array<juce::Component*, 4> widgets() const { return { name.get(), chords.get(), bars.get(), remove.get() }; }
    };

    ArrangementPlayer* arr = nullptr;
    // After a name edit or a removal changed the sections; comes from the message loop,
    // since the rows it leads to rebuilding may still be delivering the event.
    std::function<void()> onChanged;
    std::vector<RowEditor> rows;
    // After a row's chord text changed; the rows must stay, so the editor keeps caret and focus.
    std::function<void()> onChordsEdited;
    // A rebuild took away the row that had the keyboard focus and left no row to give it to.
    std::function<void()> onNoRowForTheFocus;

    DraftRows();
    ~DraftRows() override;

    void rebuild();
    void resized() override;
    void chordsEdited (size_t row);

    void moved() override;
    void parentSizeChanged() override;

    // The window's keyboard order, in which the rows take part one by one, made or not.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    // The row widget that Tab (forwards) or Shift+Tab reaches from `current`, a row's
    // widget or inside one; null past either end. Makes the row it reaches when needed.
    juce::Component* focusBeside (const juce::Component& current, bool forwards);
    // The first widget of the first row or the last of the last row; null without rows.
    juce::Component* focusAtEnd (bool first);

private:
    // What the user was typing in the focused row, for the same row once rebuilt.
    struct EditUnderWay
    {
        bool inName = false;    // in the name's editor, else in the chords
        juce::String nameShown; // the section's name as the row showed it
        juce::String text;      // the name being typed
        int caret = 0;
        juce::Range<int> selection;
    };

    std::vector<size_t> madeRows; // the rows that have widgets, in no particular order

    juce::Range<size_t> rowsInView() const;
    bool isInUse (const RowEditor& row) const;
    void showRowsInView();
    void makeRows (const std::vector<size_t>& coming);
    std::vector<juce::Component*> focusableWidgets (size_t row);
    std::optional<size_t> rowHolding (const juce::Component& component) const;
    // Where in the rows the keyboard focus is: the row and the place among its focusable widgets.
    std::optional<std::pair<size_t, size_t>> focusedPlace();
    void focusPlace (std::pair<size_t, size_t> place);
    std::optional<EditUnderWay> editUnderWay (size_t row) const;
    void resumeEdit (size_t row, const EditUnderWay& edit);
    void storeUnreportedEdits();
    void scrollToRow (size_t row);
    void globalFocusChanged (juce::Component* focused) override;
    void layOutRow (size_t index);
    RowEditor makeRow (size_t index, const SectionRow& section);
    void nameEdited (size_t row);
    void removeRow (size_t row);
    void notifyChangedLater();
};

} // namespace plexa
