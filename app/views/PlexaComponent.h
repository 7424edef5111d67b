#pragma once

#include "app/Palette.h"
#include "app/WindowEventsNudge.h"
#include "app/views/KeyboardFocusKeeper.h"
#include "app/views/ChordPicker.h"
#include "app/views/DraftRows.h"
#include "app/views/QueueView.h"
#include "app/views/TimelineView.h"
#include "device/DeviceLink.h"
#include "lumo/FocusListBox.h"
#include "lumo/FocusViewport.h"
#include "notation/ChordRow.h"
#include "notation/Sections.h"
#include "notation/Utf8.h"
#include "player/ArrangementPlayer.h"
#include "tracing/HangWatch.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace plexa
{

// One section button: its caption and the device section it switches to.
struct SectionButtonRow
{
    const char* caption;
    SectionKind kind;
    int variation;
};

inline constexpr std::array<SectionButtonRow, 15> sectionButtonTable { {
    { "Intro 1", SectionKind::Intro, 0 },
    { "Intro 2", SectionKind::Intro, 1 },
    { "Intro 3", SectionKind::Intro, 2 },
    { "Main A", SectionKind::Main, 0 },
    { "Main B", SectionKind::Main, 1 },
    { "Main C", SectionKind::Main, 2 },
    { "Main D", SectionKind::Main, 3 },
    { "Fill 1", SectionKind::Fill, 0 },
    { "Fill 2", SectionKind::Fill, 1 },
    { "Fill 3", SectionKind::Fill, 2 },
    { "Fill 4", SectionKind::Fill, 3 },
    { "Fill 5", SectionKind::Fill, 4 },
    { "End 1", SectionKind::Ending, 0 },
    { "End 2", SectionKind::Ending, 1 },
    { "End 3", SectionKind::Ending, 2 },
} };

// The whole content of the main window: owns the widgets and views and keeps
// the log and the status line.
class PlexaComponent : public juce::Component,
                       public juce::DragAndDropContainer,
                       public juce::AsyncUpdater,
                       public juce::Timer,
                       public juce::ListBoxModel
{
public:
    // The four dots of the transport row; `current` is the lit beat, -1 for none.
    class BeatDots : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        int current = -1;
    };

    // The chord queue and the chord picker live in files of their own.
    using QueueView = ::plexa::QueueView;
    using ChordPicker = ::plexa::ChordPicker;

    // The per-section editor rows of the song page.
    using DraftRows = plexa::DraftRows;

    PlexaComponent();
    // Reaches the device through the given ports instead of the system's.
    explicit PlexaComponent (std::shared_ptr<MidiPorts> portLayer);
    ~PlexaComponent() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    void handleAsyncUpdate() override;
    void timerCallback() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    // Stamps the text with the time of day, keeps it in `logLines`, appends it
    // to the log tab and shows it in the status line. Message thread only.
    void log (const juce::String& text);
    // Shows the text in the status line; an error is also logged and shown in orange.
    void setStatus (const juce::String& text, bool error);

    // Shows playing or stopped on the play button; stopped also clears bar and beat.
    void refreshTransport();

    // Connection and style list.
    void refreshPorts();
    void connect();
    void pullStyles();
    void styleListReceived (const std::vector<StyleItem>& list);
    void applyState (const DeviceState& state);

    // Transport bar, section buttons and chord panel.
    void refreshSectionButtons();
    void refreshChordButtons();
    void followOffsetChanged();

    // Timeline wiring.
    void refreshTimeline();
    void refreshStatus();

    // Chord queue: extraction, the queue cursor and placing the next queued chord.
    void extractSheet();
    void setQueueIdx (int index);
    void placeAt (int section, int beat);
    void onChipDropped (int section, int beat, int chipIndex);
    void duplicateSelected();
    void deleteSelected();
    void enterChord();
    void addSection();
    void addSectionFromClipboard();

    // Chord picker and section menu.
    void showChordPicker (int section, int beat, const Change* change, juce::Point<int> screenPosition);
    void showSectionMenu (int section, juce::Point<int> screenPosition);
    // The section menu's result: the chosen item id, 0 when dismissed.
    void sectionMenuChosen (int section, int itemId);

    // Song tab.
    void refreshDraft();
    void setMeter (const juce::String& text, bool fromDevice);
    void refreshSongSummary();
    void addDraftSection();
    void clearDraft();

    // Opening and saving songs; the completions take the chosen file, or none when cancelled.
    void openZsng (const juce::File& file);
    void saveZsngDialog();
    void openZsngDialog();
    void openZsngChosen (const juce::File& result);
    void saveZsng (const juce::File& result, const SongInfo& info, const std::vector<SectionRow>& rows);
    SongInfo gatherSongInfo();
    void applySongInfo (const SongInfo& info);
    juce::String selectedStyleName();
    juce::File songDialogFolder();

    // Diagnostics: the watchdog's state text, the log tab's SD listing and the unattended run.
    juce::String diagnosticsText();
    void sdTextReceived (const juce::String& line);
    void runDiag (const juce::File& song, const juce::File& out, int seconds);

    // Widget helpers.
    static void styleLabel (juce::Label& label, const juce::String& text, juce::Colour colour);
    static void styleEditor (juce::TextEditor& editor, bool multiLine);
    static void layoutGrid (const std::vector<juce::Component*>& components, juce::Rectangle<int> area,
                            int columns, int rowHeight);

    DeviceLink link;
    ArrangementPlayer arr;
    HangWatch hangWatch;
    // Window events Xlib read while a pop-up closed or a song loaded are handled at once.
    WindowEventsNudge windowEvents;
    std::deque<juce::String> logLines;
    juce::CriticalSection logLinesLock;
    juce::ApplicationProperties properties;
    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<StyleItem> styles;
    int selectedStyleId = -1;
    int queueIdx = 0;

    // The ASCII strings in the buttons' initialisers below are component names, not captions:
    // the Turkish captions are set in the layout.
    juce::ComboBox portBox;
    juce::Array<juce::MidiDeviceInfo> ports;
    juce::TextButton connectButton { "Baglan" }, pullStylesButton { "Ritimleri Cek" }, refreshPortsButton { "R" };
    juce::Label connectionLabel;

    juce::TextButton playButton { "Cal" }, stopButton { "Dur" };
    juce::Slider tempoSlider;
    juce::Label tempoLabel, barLabel, syncLabel, alignLabel;
    BeatDots beatDots;
    juce::ToggleButton followToggle, pedalToggle;
    juce::Slider alignSlider;

    juce::Label stylesTitle, styleCountLabel;
    lumo::FocusListBox styleList;

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Component sectionsPage, chordsPage, songPage, logPage;

    std::vector<std::unique_ptr<juce::TextButton>> sectionButtons;
    juce::Label sectionHint;

    juce::TextEditor sheetEditor;
    juce::TextButton extractButton { "Akorlari Ayikla" }, sheetClearButton { "Temizle" },
        queuePrevButton { "<" }, queueNextButton { ">" }, queueStartButton { "Basa" },
        duplicateSelectedButton { "Secileni Cogalt" }, deleteSelectedButton { "Secileni Sil" },
        placeButton { "Yerlestir" };
    juce::TextEditor chordEntry;
    juce::Label sheetSummaryLabel, nextChordLabel, queueCountLabel, timelineHelpLabel;
    lumo::FocusViewport queueViewport;
    QueueView queueView;
    juce::ComboBox sectionTypeBox;
    juce::Slider barsSlider;
    juce::TextButton addSectionButton { "+ Ekle" }, addFromClipboardButton { "+ Panodan" };
    juce::Label selectedChordLabel, selectedChordTitle, cursorLabel;
    lumo::FocusViewport timelineViewport;
    TimelineView timeline { &arr };

    std::array<juce::Label, 6> songFieldLabels;
    juce::ComboBox meterBox;
    juce::TextEditor songNameEditor, songKeyEditor, songTempoEditor, songStyleEditor;
    juce::ComboBox modeBox;
    lumo::FocusViewport draftViewport;
    DraftRows draftRows;
    juce::TextButton addDraftSectionButton { "+ Bolum Ekle" }, saveButton { ".zsng Kaydet" },
        openButton { ".zsng Ac" }, clearDraftButton { "Taslagi Temizle" };
    juce::Label songSummaryLabel;

    juce::TextEditor logEditor;
    juce::TextButton logClearButton { "Temizle" }, timingDumpButton { "Tani Dok" }, sdDiagButton { "SD Tani" };

    juce::Label chordTitle, chordNameLabel, chordHelpLabel;
    std::vector<std::unique_ptr<juce::TextButton>> rootButtons, typeButtons;
    juce::TextButton chordResetButton { "Akoru Sifirla" }, songPrevButton { "<" }, songNextButton { ">" };
    juce::Label songStepLabel;

    juce::Label statusLabel;
    juce::uint32 styleRequestMs = 0;

    // Hands the keys back to this component whenever its window holds them itself.
    KeyboardFocusKeeper focusKeeper { *this };

private:
    // While one is open, refreshTimeline and refreshDraft only mark their view
    // as due; the outermost batch refreshes each due view once as it closes.
    class RefreshBatch
    {
    public:
        explicit RefreshBatch (PlexaComponent& owner);
        ~RefreshBatch();
        RefreshBatch (const RefreshBatch&) = delete;
        RefreshBatch& operator= (const RefreshBatch&) = delete;

    private:
        PlexaComponent& owner;
    };
    int openRefreshBatches = 0;
    bool timelineRefreshDue = false;
    bool draftRefreshDue = false;

    // Set by every change notice of the player, on whichever thread it comes;
    // a timeline rebuild clears it, so the asynchronous refresh after an edit
    // skips the rebuild the edit has made already.
    std::atomic<bool> timelineBehindPlayer { true };

    void wireLinkAndPlayer();
    void wireChordQueue();
    void clearSheetAndQueue();

    // Connection and style list.
    void wireConnectionRow();
    void askForStyleList();
    void checkStyleRequestTimeout();
    void stateReceived (const DeviceState& state);

    // Reports that arrive faster than they are shown: only the newest is applied.
    DeviceState pendingState;
    bool stateApplyPending = false;

    // Transport bar, section buttons and chord panel.
    void wireTransportRow();
    void wireSectionButtons();
    void wireChordPanel();
    void startPlaying();
    void tempoChanged();
    void followToggled();
    void pedalToggled();
    void sectionButtonClicked (const SectionButtonRow& row);
    void playChordFromPanel (int root, int type);

    // Construction steps that give the widgets their looks and parents.
    void buildTopRows();
    void buildStylePanel();
    void buildTabs();
    void buildSectionsPage();
    void buildChordsPage();
    void buildSongPage();
    void wireSongPage();
    void buildLogPage();
    void buildChordPanel();

    // Timeline: the view's callbacks.
    void wireTimeline();

    // Diagnostics: the log tab's buttons and the steps of the unattended run.
    void wireLogPage();
    void appendToLogView (const juce::String& text);
    void diagStartPlaying (const juce::File& song, const juce::File& out, int seconds);
    void diagPlay (const juce::File& out, int seconds);
    void diagWaitThenStop (const juce::File& out, juce::int64 remainingMs);
    void diagStopAndDump (const juce::File& out);

    void layoutHeader (juce::Rectangle<int>& area);
    void layoutStylePanel (juce::Rectangle<int> panel);
    void layoutChordPanel (juce::Rectangle<int> panel);
    void layoutSectionsPage (juce::Rectangle<int> content);
    void layoutChordsPage (juce::Rectangle<int> content);
    void layoutSongPage (juce::Rectangle<int> content);
    void layoutLogPage (juce::Rectangle<int> content);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlexaComponent)
};

} // namespace plexa
