/*
 * Pins down the state of the component's widgets right after construction. Most tests build a
 * component, list the expected values in a table whose rows refer to the live widgets, and loop
 * over it with the member's name in the failure trace. No input is simulated, so the values are
 * what a user meets at start. The last tests cover structure: which view sits in which viewport,
 * and the exact child order of the pages and the chord panel.
 */
#include "tests/app/PlexaComponentFixture.h"

#include <algorithm>
#include <optional>

namespace plexa::test
{
namespace
{

// ARGB written out, so that a wrong palette name or alpha shows.
constexpr juce::uint32 textDim = 0xff94a3b8;
constexpr juce::uint32 textMuted = 0xff64748b;
constexpr juce::uint32 cyan = 0xff00f2fe;
constexpr juce::uint32 orange = 0xfff59e0b;
constexpr juce::uint32 purple = 0xffce93d8;

// The label is held by reference, so a row is valid only while the component from make() lives.
// Justification defaults to centred left, and rows spell it out only where it differs.
struct LabelRow
{
    const char* member;
    juce::Label& label;
    const char* text;
    juce::uint32 colour;
    juce::Justification justification = juce::Justification::centredLeft;
};

// Trailing fields have defaults, so a row names only what is special about its button. An empty
// buttonColour does not skip the check for text buttons: it means that the button must still have
// the standard colour.
struct ButtonRow
{
    const char* member;
    juce::Button& button;
    const char* name; // nullptr: toggles, which have none
    const char* text;
    const char* tooltip = "";
    bool enabled = true;
    std::optional<juce::uint32> buttonColour = {};
};

using PlexaComponentWidgets = PlexaComponentTest;

TEST_F (PlexaComponentWidgets, LabelsStartWithTheirTextColourAndJustification)
{
    auto& c = make();
    const auto topLeft = juce::Justification::topLeft;
    const auto centredRight = juce::Justification::centredRight;
    // Several texts depend on other widgets' start values: "120 BPM" goes with the tempo slider's
    // 120, and the single port found goes with the one entry in the port box. A change to such a
    // default has to be made in both tests.
    const LabelRow rows[] = {
        // The port listing at the end of construction replaces the label's first text.
        { "connectionLabel", c.connectionLabel, "1 MIDI portu bulundu", textDim },
        { "tempoLabel", c.tempoLabel, "120 BPM", cyan },
        { "barLabel", c.barLabel, "—", cyan, juce::Justification::centred },
        { "syncLabel", c.syncLabel, "senkron bekleniyor", textMuted },
        { "alignLabel", c.alignLabel, "Hizalama", textDim },
        { "stylesTitle", c.stylesTitle, "RİTİMLER (SD)", textDim },
        { "styleCountLabel", c.styleCountLabel, "0", textMuted, centredRight },
        { "sectionHint", c.sectionHint,
          "Bölüm ölçü sonunda değişir; Shift+tık hemen geçirir. Cihaz kendi butonlarıyla bölüm değiştirince "
          "burada da yeşil olur.",
          textDim, topLeft },
        { "sheetSummaryLabel", c.sheetSummaryLabel, "", textMuted },
        { "nextChordLabel", c.nextChordLabel, "—", purple },
        { "queueCountLabel", c.queueCountLabel, "", textMuted },
        { "timelineHelpLabel", c.timelineHelpLabel,
          "Izgarada TEK İMLEÇ (sarı): tık = imleci taşır, başka bir şey yapmaz. Yerleştir / Enter / çift tık = "
          "sıradaki akor imlece yazılır, imleç sonraki ölçüye geçer. Seçim: hücreler üzerinde sürükle (ölçü "
          "numarası = tüm ölçü). Ctrl+C kopyala, Ctrl+X kes, Ctrl+V imlece yapıştır, Ctrl+Shift+V araya ekle, "
          "Delete sil. Ctrl+sürükle = taşı, Ctrl+tık = çal, sağ tık = akor seç/sil.",
          textDim, topLeft },
        { "selectedChordLabel", c.selectedChordLabel, "C", purple },
        { "selectedChordTitle", c.selectedChordTitle, "Seçili akor:", textDim, centredRight },
        { "cursorLabel", c.cursorLabel, "İmleç: yok (bir hücreye tıkla)  ·  Pano: boş", orange }, // refreshed at start
        { "songFieldLabels[0]", c.songFieldLabels[0], "Şarkı Adı", textMuted },
        { "songFieldLabels[1]", c.songFieldLabels[1], "Orijinal Ton", textMuted },
        { "songFieldLabels[2]", c.songFieldLabels[2], "Tempo", textMuted },
        { "songFieldLabels[3]", c.songFieldLabels[3], "Ritim (style=)", textMuted },
        { "songFieldLabels[4]", c.songFieldLabels[4], "Akor İlerleme", textMuted },
        { "songFieldLabels[5]", c.songFieldLabels[5], "Ölçü", textMuted },
        { "songSummaryLabel", c.songSummaryLabel,
          "Henüz bölüm yok. Akor Sayfası sekmesinden ekle veya + Bölüm Ekle ile elle gir.", textMuted, topLeft },
        { "chordTitle", c.chordTitle, "AKOR", textDim },
        { "chordNameLabel", c.chordNameLabel, "C", purple, centredRight },
        { "songStepLabel", c.songStepLabel, "Cihazdaki şarkı (Repertuar):", textDim },
        { "chordHelpLabel", c.chordHelpLabel,
          "Akor değişimi anında cihaza gider (CC115 tip, CC114 kök). Boşluk: Çal/Dur.", textDim, topLeft },
        { "statusLabel", c.statusLabel, "", textDim },
    };

    for (const auto& row : rows)
    {
        // Adds the member's name to each failure in this pass, since the assertion line is the
        // same for the whole table.
        SCOPED_TRACE (row.member);
        // The table holds raw UTF-8 bytes. They need explicit decoding, because juce::String's
        // plain char constructor is meant for ASCII and would garble letters such as İ or ş.
        EXPECT_EQ (row.label.getText(), utf8 (row.text));
        EXPECT_EQ (row.label.findColour (juce::Label::textColourId).getARGB(), row.colour);
        // Compares the flags as integers, which the test framework can print when they differ.
        EXPECT_EQ (row.label.getJustificationType().getFlags(), row.justification.getFlags());
        EXPECT_TRUE (row.label.isEnabled());
    }
}

TEST_F (PlexaComponentWidgets, ButtonsStartWithTheirNameTextTooltipAndEnabledState)
{
    auto& c = make();
    // The two buttons that act on selected chords start disabled; the others start enabled.
    // Colours given here are translucent: the first two digits are the alpha, so 0x40 is 64 of
    // 255, about a quarter, and 0x59 is 89 of 255, about 35 percent.
    const ButtonRow rows[] = {
        { "refreshPortsButton", c.refreshPortsButton, "R", "↻" },
        { "connectButton", c.connectButton, "Baglan", "Bağlan" },
        { "pullStylesButton", c.pullStylesButton, "Ritimleri Cek", "Ritimleri Çek" },
        { "playButton", c.playButton, "Cal", "▶ Çal", "", true, 0x4022c55e },
        { "stopButton", c.stopButton, "Dur", "■ Dur", "", true, 0x40ef4444 },
        { "followToggle", c.followToggle, nullptr, "Canlı takip",
          "Izgaradaki akorları çalarken cihaza gönderir; dizilimde ilerler" },
        { "pedalToggle", c.pedalToggle, nullptr, "Pedal modu",
          "Canlı takipte akorlar vuruşla değil cihazın Song Next/Prev pedalıyla ilerler (CC123). "
          "Çalmıyorken de çalışır." },
        { "extractButton", c.extractButton, "Akorlari Ayikla", "Akorları Ayıkla" },
        { "sheetClearButton", c.sheetClearButton, "Temizle", "Temizle" },
        { "queuePrevButton", c.queuePrevButton, "<", "<" },
        { "queueNextButton", c.queueNextButton, ">", ">" },
        { "queueStartButton", c.queueStartButton, "Basa", "Başa" },
        { "duplicateSelectedButton", c.duplicateSelectedButton, "Secileni Cogalt", "Seçileni Çoğalt",
          "Seçili akorların kopyasını hemen arkalarına ekler (iki kez çalınan bölümler için)", false },
        { "deleteSelectedButton", c.deleteSelectedButton, "Secileni Sil", "Seçileni Sil", "", false },
        { "placeButton", c.placeButton, "Yerlestir", "Yerleştir ↵",
          "Sıradaki akoru imlecin olduğu hücreye yazar, imleç sonraki ölçüye geçer (Enter / çift tık ile aynı)",
          true, 0x59ce93d8 },
        { "addSectionButton", c.addSectionButton, "+ Ekle", "+ Ekle" },
        { "addFromClipboardButton", c.addFromClipboardButton, "+ Panodan", "+ Panodan",
          "Seçili adla yeni bölüm açar ve panodaki ölçüleri içine yapıştırır (kopyalanan sekansı yeni bölüme "
          "taşımak için)" },
        { "addDraftSectionButton", c.addDraftSectionButton, "+ Bolum Ekle", "+ Bölüm Ekle" },
        { "saveButton", c.saveButton, ".zsng Kaydet", ".zsng Kaydet" },
        { "openButton", c.openButton, ".zsng Ac", ".zsng Aç" },
        { "clearDraftButton", c.clearDraftButton, "Taslagi Temizle", "Taslağı Temizle" },
        { "logClearButton", c.logClearButton, "Temizle", "Temizle" },
        { "timingDumpButton", c.timingDumpButton, "Tani Dok", "Tanı Dök",
          "Senkron ve akor gönderim zaman damgalarını günlüğe yazar (hizalama tanısı)" },
        { "sdDiagButton", c.sdDiagButton, "SD Tani", "SD Tanı",
          "Cihazın SD kartta gördüğü klasör ve dosyaları ham adlarıyla günlüğe döker (görünmeyen ritim için)" },
        { "chordResetButton", c.chordResetButton, "Akoru Sifirla", "Akoru Sıfırla" },
        { "songPrevButton", c.songPrevButton, "<", "◀ Önceki akor",
          "Cihazda yüklü .zsng şarkısında bir akor geri (pedaldaki Song Prev ile aynı)" },
        { "songNextButton", c.songNextButton, ">", "Sonraki akor ▶",
          "Cihazda yüklü .zsng şarkısında bir akor ileri (pedaldaki Song Next ile aynı)" },
    };

    // A button outside the component has no colour of its own, so it reports the default look's
    // colour. Reading it at run time keeps the test free of a fixed value that would change with
    // the look.
    const juce::uint32 lookButtonColour = juce::TextButton().findColour (juce::TextButton::buttonColourId).getARGB();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.member);
        if (row.name != nullptr)
        {
            // Component names stay plain ASCII whatever the shown text.
            EXPECT_EQ (row.button.getName(), juce::String (row.name));
            // The set is printable ASCII apart from the backslash. A name such as "Bağlan" or "↻"
            // would fail here even if the table row had been given the same wrong name.
            EXPECT_TRUE (row.button.getName().containsOnly (
                " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~"));
        }
        EXPECT_EQ (row.button.getButtonText(), utf8 (row.text));
        EXPECT_EQ (row.button.getTooltip(), utf8 (row.tooltip));
        EXPECT_EQ (row.button.isEnabled(), row.enabled);
        EXPECT_FALSE (row.button.getToggleState());
        // There are three cases: a row with its own colour must match it, a text button without
        // one must match the default look, and a toggle is left out because it is not a TextButton
        // and does not use this colour.
        if (row.buttonColour)
            EXPECT_EQ (row.button.findColour (juce::TextButton::buttonColourId).getARGB(), *row.buttonColour);
        else if (dynamic_cast<juce::TextButton*> (&row.button) != nullptr)
            EXPECT_EQ (row.button.findColour (juce::TextButton::buttonColourId).getARGB(), lookButtonColour);
    }
}

// The order matters as much as the captions, since position i in each button vector is compared
// with entry i of its table: 15 sections, 12 roots and 16 chord types.
TEST_F (PlexaComponentWidgets, SectionRootAndTypeButtonsComeInTableOrder)
{
    auto& c = make();
    const char* sections[] = { "Intro 1", "Intro 2", "Intro 3", "Main A", "Main B", "Main C", "Main D", "Fill 1",
                               "Fill 2", "Fill 3", "Fill 4", "Fill 5", "End 1", "End 2", "End 3" };
    const char* roots[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const char* types[] = { "Maj", "min", "7", "m7", "maj7", "sus4", "sus2", "dim",
                            "dim7", "m7b5", "aug", "5", "6", "m6", "9", "add9" };

    // The captions parameter is generic so that each array arrives with its length intact. With a
    // plain pointer, std::size would not compile.
    auto check = [] (const std::vector<std::unique_ptr<juce::TextButton>>& buttons, const auto& captions,
                     juce::Component& parent, bool chordColours)
    {
        // A fatal failure inside a lambda leaves only the lambda. A wrong count therefore skips
        // that group's loop, which could otherwise read past the captions, and the remaining
        // groups are still checked.
        ASSERT_EQ (buttons.size(), std::size (captions));
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            SCOPED_TRACE (captions[i]);
            EXPECT_EQ (buttons[i]->getName(), juce::String (captions[i]));
            EXPECT_EQ (buttons[i]->getButtonText(), juce::String (captions[i]));
            EXPECT_EQ (buttons[i]->getParentComponent(), &parent);
            // This is the button's own visible flag, not whether it can be seen on screen, so it
            // also holds for buttons on a page whose tab is not in front.
            EXPECT_TRUE (buttons[i]->isVisible());
            EXPECT_TRUE (buttons[i]->isEnabled());
            // Chord buttons are marked by their toggled-on colours: purple text on the same purple
            // at about 35 percent opacity. Section buttons get no such check.
            if (chordColours)
            {
                EXPECT_EQ (buttons[i]->findColour (juce::TextButton::buttonOnColourId).getARGB(), 0x59ce93d8u);
                EXPECT_EQ (buttons[i]->findColour (juce::TextButton::textColourOnId).getARGB(), purple);
            }
        }
    };
    // Section buttons live on their tab's page, but root and type buttons are direct children of
    // the component, so they stay in place whichever tab is chosen.
    check (c.sectionButtons, sections, c.sectionsPage, false);
    check (c.rootButtons, roots, c, true);
    check (c.typeButtons, types, c, true);
}

TEST_F (PlexaComponentWidgets, TabsComeInOrderWithTheirColours)
{
    auto& c = make();
    const std::pair<const char*, juce::Component*> expected[] = {
        { "Bölümler", &c.sectionsPage },
        { "Akor + Ölçü", &c.chordsPage },
        { "Şarkı", &c.songPage },
        { "Günlük", &c.logPage },
    };
    // Stops the test on a wrong count, because the loop below reads tabs 0 to 3 by index.
    ASSERT_EQ (c.tabs.getNumTabs(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (c.tabs.getTabNames()[i], utf8 (expected[i].first));
        // Compares addresses: the tab must hold the component's own page member, the same object
        // that the other tests look into for child widgets.
        EXPECT_EQ (c.tabs.getTabContentComponent (i), expected[i].second);
        // The same colour as the tabbed component's background checked below, so a new shade has
        // to be set in both places.
        EXPECT_EQ (c.tabs.getTabBackgroundColour (i).getARGB(), 0xff1e293bu);
    }
    EXPECT_EQ (c.tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (c.tabs.getTabBarDepth(), 30);
    EXPECT_EQ (c.tabs.getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    EXPECT_EQ (c.tabs.findColour (juce::TabbedComponent::backgroundColourId).getARGB(), 0xff1e293bu);
    EXPECT_EQ (c.tabs.findColour (juce::TabbedComponent::outlineColourId).getARGB(), 0xff334155u);
}

TEST_F (PlexaComponentWidgets, SlidersHaveTheirRangesAndStartValues)
{
    // Rows are filled by position, so the three numbers must stay in the order minimum, maximum,
    // start value. Swapping fields here would silently change what the table means.
    struct SliderRow
    {
        const char* member;
        juce::Slider& slider;
        double minimum, maximum, value;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition textBox;
    };
    auto& c = make();
    const SliderRow rows[] = {
        { "tempoSlider", c.tempoSlider, 40, 240, 120, juce::Slider::LinearHorizontal, juce::Slider::NoTextBox },
        { "alignSlider", c.alignSlider, -8, 8, 0, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft },
        { "barsSlider", c.barsSlider, 1, 64, 4, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.member);
        EXPECT_EQ (row.slider.getMinimum(), row.minimum);
        EXPECT_EQ (row.slider.getMaximum(), row.maximum);
        // Exact comparison of doubles is sound here because all the expected numbers are whole and
        // so are represented exactly.
        EXPECT_EQ (row.slider.getInterval(), 1.0);
        EXPECT_EQ (row.slider.getValue(), row.value);
        EXPECT_EQ (row.slider.getSliderStyle(), row.style);
        EXPECT_EQ (row.slider.getTextBoxPosition(), row.textBox);
        EXPECT_TRUE (row.slider.isEnabled());
        // The tempo slider has no text box, so its size and editing checks do not apply. The other
        // two are number fields with step buttons and must accept typing.
        if (row.textBox != juce::Slider::NoTextBox)
        {
            EXPECT_TRUE (row.slider.isTextBoxEditable());
            EXPECT_EQ (row.slider.getTextBoxWidth(), 36);
            EXPECT_EQ (row.slider.getTextBoxHeight(), 20);
        }
    }
    EXPECT_EQ (c.alignSlider.getTooltip(), utf8 ("Akor erken/geç geliyorsa vuruş cinsinden kaydır"));
}

TEST_F (PlexaComponentWidgets, ComboBoxesListTheirItemsAndStartSelection)
{
    auto& c = make();
    // Joins the entries with "|", so one comparison covers their text, order and number. It also
    // checks the ids on the way, which makes it more than a plain getter.
    auto items = [] (const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            // Ids start at 1 because JUCE uses 0 for "nothing selected". They follow list order,
            // so inserting an entry shifts the id of each one after it.
            EXPECT_EQ (box.getItemId (i), i + 1);
            texts.add (box.getItemText (i));
        }
        return texts.joinIntoString ("|");
    };

    EXPECT_EQ (items (c.portBox), "Test MIDI");
    for (auto* box : { &c.portBox, &c.sectionTypeBox, &c.meterBox, &c.modeBox })
        EXPECT_TRUE (box->isEnabled());
    EXPECT_EQ (items (c.sectionTypeBox),
               "Intro|Intro2|Intro3|MainA|MainB|MainC|MainD|Fill1|Fill2|Fill3|Fill4|Fill5|Ending|Ending2|Ending3");
    // The start choice is the third entry, not the first. Id and text are both checked, so
    // reordering the list without adjusting the selection is noticed.
    EXPECT_EQ (c.sectionTypeBox.getSelectedId(), 3);
    EXPECT_EQ (c.sectionTypeBox.getText(), "Intro3");

    // The quarter meters come before the eighths and both have gaps, for example no 8/4 and no
    // 13/8. An id therefore cannot be worked out from the meter; it is just the place in this
    // list, 3 for 4/4.
    EXPECT_EQ (items (c.meterBox), "2/4|3/4|4/4|5/4|6/4|7/4|9/4|5/8|6/8|7/8|8/8|9/8|10/8|11/8|12/8|15/8|16/16");
    EXPECT_EQ (c.meterBox.getText(), "4/4");
    EXPECT_EQ (c.meterBox.getSelectedId(), 3);
    EXPECT_EQ (c.meterBox.getTooltip(),
               utf8 ("Ölçü: ızgarada ölçü başına hücre sayısı (9/8 → 9). Cihaza bağlıyken ritmin ölçüsünü otomatik "
                     "alır; .zsng'ye meter= olarak yazılır."));

    EXPECT_EQ (items (c.modeBox), utf8 ("Pedal (manuel)|Otomatik (ölçü başı)"));
    EXPECT_EQ (c.modeBox.getSelectedId(), 1);
}

TEST_F (PlexaComponentWidgets, EditorsHaveTheirModeFontColoursAndHint)
{
    // One flag gives the expected value of two separate editor settings: whether text may span
    // lines and whether Return inserts a line break.
    struct EditorRow
    {
        const char* member;
        juce::TextEditor& editor;
        bool multiLine;
        float fontHeight;
        const char* hint;
        const char* tooltip = "";
    };
    auto& c = make();
    const EditorRow rows[] = {
        { "sheetEditor", c.sheetEditor, true, 12.5f,
          "Akor sayfasını buraya yapıştır (sözler atılır, akorlar sırayla kuyruğa alınır)…" },
        { "chordEntry", c.chordEntry, false, 13.0f, "akor yaz: Am7 ↵",
          "Akor adı yazıp Enter: imlece yazılır, imleç sonraki ölçüye geçer" },
        { "songNameEditor", c.songNameEditor, false, 13.0f, "" },
        { "songKeyEditor", c.songKeyEditor, false, 13.0f, "Am" },
        { "songTempoEditor", c.songTempoEditor, false, 13.0f, "100" },
        { "songStyleEditor", c.songStyleEditor, false, 13.0f, "boşsa seçili ritim" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.member);
        EXPECT_EQ (row.editor.isMultiLine(), row.multiLine);
        // In the single-line fields Return must not insert a break. The chord entry depends on
        // this, since its tooltip promises that Enter writes the chord to the grid.
        EXPECT_EQ (row.editor.getReturnKeyStartsNewLine(), row.multiLine);
        EXPECT_FLOAT_EQ (row.editor.getFont().getHeight(), row.fontHeight);
        // This is the grey text an editor shows while it is empty, not its content. The tempo
        // field shows "100" but holds nothing, which the isEmpty check below confirms.
        EXPECT_EQ (row.editor.getTextToShowWhenEmpty(), utf8 (row.hint));
        EXPECT_EQ (row.editor.getTooltip(), utf8 (row.tooltip));
        EXPECT_EQ (row.editor.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff0f172au);
        EXPECT_EQ (row.editor.findColour (juce::TextEditor::outlineColourId).getARGB(), 0xff334155u);
        EXPECT_FALSE (row.editor.isReadOnly());
        EXPECT_TRUE (row.editor.isEnabled());
        EXPECT_TRUE (row.editor.isEmpty());
    }

    // Checked apart from the table because it differs in kind: users can read it but not type in
    // it, and it uses a monospaced font, which keeps the time stamps aligned.
    EXPECT_TRUE (c.logEditor.isMultiLine());
    EXPECT_TRUE (c.logEditor.isReadOnly());
    EXPECT_TRUE (c.logEditor.getReturnKeyStartsNewLine());
    EXPECT_EQ (c.logEditor.getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (c.logEditor.getFont().getHeight(), 11.5f);
    EXPECT_EQ (c.logEditor.getFont().getStyleFlags(), (int) juce::Font::plain);
    EXPECT_EQ (c.logEditor.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xff0f172au);
    EXPECT_EQ (c.logEditor.findColour (juce::TextEditor::outlineColourId).getARGB(), 0xff334155u);
}

TEST_F (PlexaComponentWidgets, ViewsSitInTheirViewportsWithOnlyAVerticalScrollBar)
{
    auto& c = make();
    const std::pair<juce::Viewport*, juce::Component*> viewports[] = {
        { &c.queueViewport, &c.queueView },
        { &c.timelineViewport, &c.timeline },
        { &c.draftViewport, &c.draftRows },
    };
    // The scroll bar checks read the viewport's settings, not whether a bar is needed at the
    // moment, so they hold even while the views are empty.
    for (const auto& [viewport, view] : viewports)
    {
        EXPECT_EQ (viewport->getViewedComponent(), view);
        EXPECT_TRUE (viewport->isVerticalScrollBarShown());
        EXPECT_FALSE (viewport->isHorizontalScrollBarShown());
    }
    // The component is its own list model, so the style list calls back into the object that owns
    // it.
    EXPECT_EQ (c.styleList.getModel(), &c);
    EXPECT_EQ (c.styleList.getRowHeight(), 28);
    EXPECT_EQ (c.beatDots.current, -1);
}

// Child order is also stacking order in JUCE: a later child is drawn in front of an earlier one.
// Adding a widget in another place can therefore change what covers what, not only this list.
TEST_F (PlexaComponentWidgets, PagesHoldTheirChildrenInTheOrderAdded)
{
    auto& c = make();
    // Copies the child pointers into a vector, so that comparing with an expected vector checks
    // identity, order and number at once. An extra child fails just as a lost one does.
    auto childrenOf = [] (juce::Component& parent)
    {
        return std::vector<juce::Component*> (parent.getChildren().begin(), parent.getChildren().end());
    };

    std::vector<juce::Component*> songPage;
    // The field captions come first on the song page, in array order, before any of the fields
    // they describe.
    for (auto& caption : c.songFieldLabels)
        songPage.push_back (&caption);
    for (auto* w : std::initializer_list<juce::Component*> { &c.meterBox, &c.songNameEditor, &c.songKeyEditor,
                                                             &c.songTempoEditor, &c.songStyleEditor, &c.modeBox,
                                                             &c.draftViewport, &c.addDraftSectionButton, &c.saveButton,
                                                             &c.openButton, &c.clearDraftButton, &c.songSummaryLabel })
        songPage.push_back (w);

    std::vector<juce::Component*> sectionsPage;
    // The buttons are owned by unique_ptr in the component; these lists only borrow the addresses
    // for comparing.
    for (auto& button : c.sectionButtons)
        sectionsPage.push_back (button.get());
    sectionsPage.push_back (&c.sectionHint);

    const std::pair<const char*, std::pair<juce::Component*, std::vector<juce::Component*>>> pages[] = {
        { "sections", { &c.sectionsPage, sectionsPage } },
        { "chords",
          { &c.chordsPage,
            { &c.sheetEditor, &c.extractButton, &c.sheetClearButton, &c.sheetSummaryLabel, &c.nextChordLabel,
              &c.queueCountLabel, &c.queuePrevButton, &c.queueNextButton, &c.queueStartButton,
              &c.duplicateSelectedButton, &c.deleteSelectedButton, &c.placeButton, &c.queueViewport,
              &c.timelineHelpLabel, &c.sectionTypeBox, &c.barsSlider, &c.addSectionButton,
              &c.addFromClipboardButton, &c.chordEntry, &c.selectedChordLabel, &c.selectedChordTitle,
              &c.timelineViewport, &c.cursorLabel } } },
        { "song", { &c.songPage, songPage } },
        { "log", { &c.logPage, { &c.logEditor, &c.logClearButton, &c.timingDumpButton, &c.sdDiagButton } } },
    };
    for (const auto& [name, page] : pages)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (childrenOf (*page.first), page.second);
    }

    // The chord panel follows the tabs, and the status line comes last.
    std::vector<juce::Component*> chordPanel { &c.chordTitle, &c.chordNameLabel };
    // All the root buttons are added before the first type button.
    for (auto* buttons : { &c.rootButtons, &c.typeButtons })
        for (auto& button : *buttons)
            chordPanel.push_back (button.get());
    for (auto* w : std::initializer_list<juce::Component*> { &c.chordResetButton, &c.songStepLabel, &c.songPrevButton,
                                                             &c.songNextButton, &c.chordHelpLabel, &c.statusLabel })
        chordPanel.push_back (w);
    // Only what follows the tabs is compared. The children in front of them are not checked here,
    // so widgets may be added there without touching this test.
    const auto top = childrenOf (c);
    const auto tabsAt = std::find (top.begin(), top.end(), &c.tabs);
    // Without this stop, a failed search would make tabsAt + 1 step past the end, which is
    // undefined behaviour.
    ASSERT_NE (tabsAt, top.end());
    // The range runs to the last child, so anything added after the status label breaks this
    // check.
    EXPECT_EQ (std::vector<juce::Component*> (tabsAt + 1, top.end()), chordPanel);
}

} // namespace
} // namespace plexa::test
