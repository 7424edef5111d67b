/*
 * Gives the widgets of PlexaComponent their captions, colours and start values, then places them
 * by cutting strips off rectangles. The build functions append tabs, buttons and combo items, so a
 * second run would duplicate these. resized cuts the window into header, status line, two side
 * panels and tabs, and passes one content rectangle by value to the four page layouts. Buttons
 * held in vectors are placed by index, so build order decides their cell. paint repeats the same
 * geometry for the panel backgrounds.
 */
#include "app/views/PlexaComponent.h"

#include "notation/Chords.h"
#include "tracing/ActivityScope.h"

namespace plexa
{

namespace
{
// The header holds two rows inside margins of 6: 88 - 12 = 76, of which layoutHeader uses 30 + 8 +
// 34 = 72. paint has this height and statusHeight worked into its literals 94 and 122, so those
// must change with them.
constexpr int headerHeight = 88;
constexpr int statusHeight = 22;
constexpr int stylePanelWidth = 240;
constexpr int chordPanelWidth = 300;
constexpr int tabBarDepth = 30;

// Cuts the widgets of a row from the left in turn; a negative width is a gap.
void layoutFromLeft (juce::Rectangle<int>& row, std::initializer_list<std::pair<juce::Component*, int>> items)
{
    // A null component skips its width as a gap, as { nullptr, 4 } does. removeFromLeft takes no
    // more than is left: in a row of 100, the widths 90, 6 and 80 become 90, 6 and 4. The row is a
    // reference, so the caller can go on to use the rest.
    for (const auto& [component, width] : items)
    {
        if (component == nullptr)
            row.removeFromLeft (width);
        else
            component->setBounds (row.removeFromLeft (width));
    }
}

void addAllVisible (juce::Component& parent, std::initializer_list<juce::Component*> children)
{
    for (auto* child : children)
        parent.addAndMakeVisible (child);
}
} // namespace

void PlexaComponent::styleLabel (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
}

// In a multi-line editor Return inserts a line break; in a single-line one it is reported to the
// editor's handler, which Enter in chordEntry needs. TextEditor applies a font to text added
// afterwards, so style an editor before filling it.
void PlexaComponent::styleEditor (juce::TextEditor& editor, bool multiLine)
{
    editor.setMultiLine (multiLine, true);
    editor.setReturnKeyStartsNewLine (multiLine);
    editor.setFont (juce::Font (multiLine ? 12.5f : 13.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, palette::bg);
    editor.setColour (juce::TextEditor::outlineColourId, palette::border);
}

// Fills the grid row by row from the top left. The height of area is not used, so the caller must
// reserve rowHeight + 4 for each row. columns must not be zero.
void PlexaComponent::layoutGrid (const std::vector<juce::Component*>& components, juce::Rectangle<int> area,
                                 int columns, int rowHeight)
{
    // The division rounds down and leaves spare pixels at the right. In the chord panel, 280 / 4 =
    // 70 gives buttons 66 wide; with a row height of 32, index 5 lands at x + 70 and y + 36.
    const int columnWidth = area.getWidth() / columns;
    for (size_t i = 0; i < components.size(); ++i)
    {
        const int index = (int) i;
        components[i]->setBounds (area.getX() + columnWidth * (index % columns),
                                  area.getY() + (rowHeight + 4) * (index / columns),
                                  columnWidth - 4, rowHeight);
    }
}

//==============================================================================
void PlexaComponent::buildTopRows()
{
    // Text with characters beyond ASCII goes through utf8, because a juce::String made from a
    // plain char pointer expects ASCII.
    refreshPortsButton.setButtonText (utf8 ("↻"));
    connectButton.setButtonText (utf8 ("Bağlan"));
    pullStylesButton.setButtonText (utf8 ("Ritimleri Çek"));
    styleLabel (connectionLabel, utf8 ("MIDI portu seçin ve Bağlan'a basın"), palette::textDim);

    playButton.setButtonText (utf8 ("▶ Çal"));
    playButton.setColour (juce::TextButton::buttonColourId, palette::green.withAlpha (0.25f));
    stopButton.setButtonText (utf8 ("■ Dur"));
    stopButton.setColour (juce::TextButton::buttonColourId, palette::red.withAlpha (0.25f));

    tempoSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The range has to come before the value. A new slider runs from 0 to 10, so setting 120 first
    // would clip it to 10, and this range would then lift that to 40.
    tempoSlider.setRange (40.0, 240.0, 1.0);
    tempoSlider.setValue (120.0, juce::dontSendNotification);
    tempoSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // Written by hand to match the slider's 120, which was set without a notification that could
    // update a label.
    styleLabel (tempoLabel, "120 BPM", palette::cyan);
    styleLabel (barLabel, utf8 ("—"), palette::cyan);
    barLabel.setJustificationType (juce::Justification::centred);
    styleLabel (syncLabel, "senkron bekleniyor", palette::textMuted);

    followToggle.setButtonText (utf8 ("Canlı takip"));
    followToggle.setTooltip (utf8 ("Izgaradaki akorları çalarken cihaza gönderir; "
                                   "dizilimde ilerler"));
    pedalToggle.setButtonText ("Pedal modu");
    pedalToggle.setTooltip (utf8 ("Canlı takipte akorlar vuruşla değil cihazın "
                                  "Song Next/Prev pedalıyla ilerler (CC123). "
                                  "Çalmıyorken de çalışır."));

    styleLabel (alignLabel, "Hizalama", palette::textDim);
    alignSlider.setSliderStyle (juce::Slider::IncDecButtons);
    alignSlider.setRange (-8.0, 8.0, 1.0);
    alignSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 36, 20);
    alignSlider.setTooltip (utf8 ("Akor erken/geç geliyorsa vuruş cinsinden kaydır"));

    addAllVisible (*this, { &portBox, &refreshPortsButton, &connectButton, &pullStylesButton, &connectionLabel,
                            &playButton, &stopButton, &tempoSlider, &tempoLabel, &barLabel, &beatDots,
                            &syncLabel, &followToggle, &pedalToggle, &alignLabel, &alignSlider });
}

void PlexaComponent::buildStylePanel()
{
    // The list keeps a plain pointer and asks this component, as its ListBoxModel, for the row
    // count and the painting of rows.
    styleList.setModel (this);
    styleList.setRowHeight (28);
    styleLabel (stylesTitle, utf8 ("RİTİMLER (SD)"), palette::textDim);
    styleLabel (styleCountLabel, "0", palette::textMuted);
    styleCountLabel.setJustificationType (juce::Justification::centredRight);
    addAllVisible (*this, { &stylesTitle, &styleCountLabel, &styleList });
}

void PlexaComponent::buildTabs()
{
    tabs.setTabBarDepth (tabBarDepth);
    tabs.setColour (juce::TabbedComponent::backgroundColourId, palette::panel);
    tabs.setColour (juce::TabbedComponent::outlineColourId, palette::border);
    // The final false leaves ownership of the page here; with true the tabs would delete an object
    // held by this component. The order of the calls fixes the tab indices, from 0 to 3.
    tabs.addTab (utf8 ("Bölümler"), palette::panel, &sectionsPage, false);
    tabs.addTab (utf8 ("Akor + Ölçü"), palette::panel, &chordsPage, false);
    tabs.addTab (utf8 ("Şarkı"), palette::panel, &songPage, false);
    tabs.addTab (utf8 ("Günlük"), palette::panel, &logPage, false);
    // A page brought to the front takes the focus itself instead of handing it to its
    // first text editor, so Space still plays and stops after a tab change; an
    // editor gets the keys once it is clicked.
    for (auto* page : { &sectionsPage, &chordsPage, &songPage, &logPage })
        page->setWantsKeyboardFocus (true);
    addAndMakeVisible (tabs);
}

void PlexaComponent::buildSectionsPage()
{
    // One button per table row, in table order, so sectionButtons[i] belongs to row i. The vector
    // owns the button and the page just points to it.
    for (const auto& row : sectionButtonTable)
    {
        auto button = std::make_unique<juce::TextButton> (row.caption);
        sectionsPage.addAndMakeVisible (*button);
        sectionButtons.push_back (std::move (button));
    }

    styleLabel (sectionHint,
                utf8 ("Bölüm ölçü sonunda değişir; "
                      "Shift+tık hemen geçirir. Cihaz kendi butonlarıyla bölüm "
                      "değiştirince burada da yeşil olur."),
                palette::textDim);
    sectionHint.setJustificationType (juce::Justification::topLeft);
    sectionsPage.addAndMakeVisible (sectionHint);
}

void PlexaComponent::buildChordsPage()
{
    styleEditor (sheetEditor, true);
    sheetEditor.setTextToShowWhenEmpty (utf8 ("Akor sayfasını buraya yapıştır "
                                              "(sözler atılır, akorlar sırayla "
                                              "kuyruğa alınır)…"),
                                        palette::textMuted);

    extractButton.setButtonText (utf8 ("Akorları Ayıkla"));
    queueStartButton.setButtonText (utf8 ("Başa"));
    duplicateSelectedButton.setButtonText (utf8 ("Seçileni Çoğalt"));
    duplicateSelectedButton.setTooltip (utf8 ("Seçili akorların kopyasını hemen "
                                              "arkalarına ekler (iki kez çalınan "
                                              "bölümler için)"));
    duplicateSelectedButton.setEnabled (false);
    deleteSelectedButton.setButtonText (utf8 ("Seçileni Sil"));
    deleteSelectedButton.setEnabled (false);
    placeButton.setButtonText (utf8 ("Yerleştir ↵"));
    placeButton.setTooltip (utf8 ("Sıradaki akoru imlecin olduğu hücreye yazar, "
                                  "imleç sonraki ölçüye geçer "
                                  "(Enter / çift tık ile aynı)"));
    placeButton.setColour (juce::TextButton::buttonColourId, palette::purple.withAlpha (0.35f));

    styleEditor (chordEntry, false);
    chordEntry.setTextToShowWhenEmpty (utf8 ("akor yaz: Am7 ↵"), palette::textMuted);
    chordEntry.setTooltip (utf8 ("Akor adı yazıp Enter: imlece yazılır, "
                                 "imleç sonraki ölçüye geçer"));

    styleLabel (sheetSummaryLabel, {}, palette::textMuted);
    styleLabel (nextChordLabel, utf8 ("—"), palette::purple);
    styleLabel (queueCountLabel, {}, palette::textMuted);
    styleLabel (timelineHelpLabel,
                utf8 ("Izgarada TEK İMLEÇ (sarı): tık = imleci taşır, "
                      "başka bir şey yapmaz. Yerleştir / Enter / çift tık = "
                      "sıradaki akor imlece yazılır, imleç sonraki "
                      "ölçüye geçer. Seçim: hücreler üzerinde "
                      "sürükle (ölçü numarası = tüm "
                      "ölçü). Ctrl+C kopyala, Ctrl+X kes, Ctrl+V imlece yapıştır, "
                      "Ctrl+Shift+V araya ekle, Delete sil. Ctrl+sürükle = taşı, "
                      "Ctrl+tık = çal, sağ tık = akor seç/sil."),
                palette::textDim);
    timelineHelpLabel.setJustificationType (juce::Justification::topLeft);

    // The false keeps the viewport from deleting queueView. With the horizontal bar off, the
    // content must be made to fit the width, which layoutChordsPage does; the timeline below
    // follows the same rule.
    queueViewport.setViewedComponent (&queueView, false);
    queueViewport.setScrollBarsShown (true, false);

    // Item ids start at 1 because a ComboBox uses 0 for no selection. Id n stands for
    // sectionChoices[n - 1], so the start id of 3 picks sectionChoices[2].
    for (size_t i = 0; i < sectionChoices.size(); ++i)
        sectionTypeBox.addItem (sectionChoices[i], (int) i + 1);
    sectionTypeBox.setSelectedId (3, juce::dontSendNotification);

    barsSlider.setSliderStyle (juce::Slider::IncDecButtons);
    barsSlider.setRange (1.0, 64.0, 1.0);
    barsSlider.setValue (4.0, juce::dontSendNotification);
    barsSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 36, 20);

    addFromClipboardButton.setTooltip (utf8 ("Seçili adla yeni bölüm açar ve "
                                             "panodaki ölçüleri içine yapıştırır "
                                             "(kopyalanan sekansı yeni bölüme taşımak "
                                             "için)"));

    styleLabel (selectedChordLabel, "C", palette::purple);
    styleLabel (selectedChordTitle, utf8 ("Seçili akor:"), palette::textDim);
    selectedChordTitle.setJustificationType (juce::Justification::centredRight);
    styleLabel (cursorLabel, utf8 ("İmleç: yok"), palette::orange);
    cursorLabel.setJustificationType (juce::Justification::centredLeft);

    timelineViewport.setViewedComponent (&timeline, false);
    timelineViewport.setScrollBarsShown (true, false);

    // The queue's handlers first, then the timeline's, in the wiring order.
    wireChordQueue();
    wireTimeline();

    addAllVisible (chordsPage, { &sheetEditor, &extractButton, &sheetClearButton, &sheetSummaryLabel,
                                 &nextChordLabel, &queueCountLabel, &queuePrevButton, &queueNextButton,
                                 &queueStartButton, &duplicateSelectedButton, &deleteSelectedButton,
                                 &placeButton, &queueViewport, &timelineHelpLabel, &sectionTypeBox,
                                 &barsSlider, &addSectionButton, &addFromClipboardButton, &chordEntry,
                                 &selectedChordLabel, &selectedChordTitle, &timelineViewport, &cursorLabel });
}

void PlexaComponent::buildSongPage()
{
    // The order has to match the fields array in layoutSongPage, which pairs the two by index:
    // caption 4 stands over modeBox and caption 5 over meterBox. songFieldLabels may hold no more
    // labels than there are captions.
    const char* captions[] = { "Şarkı Adı", "Orijinal Ton", "Tempo", "Ritim (style=)",
                               "Akor İlerleme", "Ölçü" };
    for (size_t i = 0; i < songFieldLabels.size(); ++i)
    {
        styleLabel (songFieldLabels[i], utf8 (captions[i]), palette::textMuted);
        songPage.addAndMakeVisible (songFieldLabels[i]);
    }

    const char* meters[] = { "2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "9/4", "5/8", "6/8",
                             "7/8", "8/8", "9/8", "10/8", "11/8", "12/8", "15/8", "16/16" };
    // Ids run from 1 in list order, so 4/4 has id 3. setText selects the item with the same text,
    // so the start meter survives a reordering of the list.
    int meterId = 1;
    for (const auto* meter : meters)
        meterBox.addItem (meter, meterId++);
    meterBox.setText ("4/4", juce::dontSendNotification);
    meterBox.setTooltip (utf8 ("Ölçü: ızgarada ölçü "
                               "başına hücre sayısı (9/8 → 9). "
                               "Cihaza bağlıyken ritmin ölçüsünü "
                               "otomatik alır; .zsng'ye meter= olarak yazılır."));
    songPage.addAndMakeVisible (meterBox);

    for (auto* editor : { &songNameEditor, &songKeyEditor, &songTempoEditor, &songStyleEditor })
    {
        styleEditor (*editor, false);
        songPage.addAndMakeVisible (editor);
    }
    // These texts are hints painted while an editor is empty. getText does not return them, so an
    // untouched tempo reads as empty and not as 100.
    songKeyEditor.setTextToShowWhenEmpty ("Am", palette::textMuted);
    songTempoEditor.setTextToShowWhenEmpty ("100", palette::textMuted);
    songStyleEditor.setTextToShowWhenEmpty (utf8 ("boşsa seçili ritim"), palette::textMuted);

    modeBox.addItem ("Pedal (manuel)", 1);
    modeBox.addItem (utf8 ("Otomatik (ölçü başı)"), 2);
    modeBox.setSelectedId (1, juce::dontSendNotification);
    songPage.addAndMakeVisible (modeBox);

    draftViewport.setViewedComponent (&draftRows, false);
    draftViewport.setScrollBarsShown (true, false);
    songPage.addAndMakeVisible (draftViewport);

    addDraftSectionButton.setButtonText (utf8 ("+ Bölüm Ekle"));
    openButton.setButtonText (utf8 (".zsng Aç"));
    clearDraftButton.setButtonText (utf8 ("Taslağı Temizle"));
    styleLabel (songSummaryLabel, {}, palette::textMuted);
    songSummaryLabel.setJustificationType (juce::Justification::topLeft);
    addAllVisible (songPage, { &addDraftSectionButton, &saveButton, &openButton, &clearDraftButton,
                               &songSummaryLabel });
    wireSongPage();
}

void PlexaComponent::buildLogPage()
{
    logEditor.setMultiLine (true, true);
    logEditor.setReturnKeyStartsNewLine (true);
    logEditor.setReadOnly (true);
    logEditor.setColour (juce::TextEditor::backgroundColourId, palette::bg);
    logEditor.setColour (juce::TextEditor::outlineColourId, palette::border);
    logEditor.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 11.5f, juce::Font::plain));

    timingDumpButton.setButtonText (utf8 ("Tanı Dök"));
    timingDumpButton.setTooltip (utf8 ("Senkron ve akor gönderim zaman damgalarını "
                                       "günlüğe yazar (hizalama tanısı)"));
    sdDiagButton.setButtonText (utf8 ("SD Tanı"));
    sdDiagButton.setTooltip (utf8 ("Cihazın SD kartta gördüğü klasör "
                                   "ve dosyaları ham adlarıyla günlüğe "
                                   "döker (görünmeyen ritim için)"));

    addAllVisible (logPage, { &logEditor, &logClearButton, &timingDumpButton, &sdDiagButton });
}

void PlexaComponent::buildChordPanel()
{
    styleLabel (chordTitle, "AKOR", palette::textDim);
    styleLabel (chordNameLabel, "C", palette::purple);
    chordNameLabel.setJustificationType (juce::Justification::centredRight);
    addAllVisible (*this, { &chordTitle, &chordNameLabel });

    // Returns a button that is already a visible child and hands its ownership to the caller. The
    // on colours show while the button's toggle state is set.
    auto makeChordButton = [this] (const char* caption)
    {
        auto button = std::make_unique<juce::TextButton> (caption);
        button->setColour (juce::TextButton::buttonOnColourId, palette::purple.withAlpha (0.35f));
        button->setColour (juce::TextButton::textColourOnId, palette::purple);
        addAndMakeVisible (*button);
        return button;
    };
    for (const auto* note : noteNames)
        rootButtons.push_back (makeChordButton (note));
    for (const auto& chordType : chordTypes)
        typeButtons.push_back (makeChordButton (chordType.label));

    chordResetButton.setButtonText (utf8 ("Akoru Sıfırla"));
    addAndMakeVisible (chordResetButton);

    styleLabel (songStepLabel, utf8 ("Cihazdaki şarkı (Repertuar):"), palette::textDim);
    addAndMakeVisible (songStepLabel);

    songPrevButton.setButtonText (utf8 ("◀ Önceki akor"));
    songPrevButton.setTooltip (utf8 ("Cihazda yüklü .zsng şarkısında bir "
                                     "akor geri (pedaldaki Song Prev ile aynı)"));
    songNextButton.setButtonText (utf8 ("Sonraki akor ▶"));
    songNextButton.setTooltip (utf8 ("Cihazda yüklü .zsng şarkısında bir "
                                     "akor ileri (pedaldaki Song Next ile aynı)"));
    addAllVisible (*this, { &songPrevButton, &songNextButton });

    styleLabel (chordHelpLabel,
                utf8 ("Akor değişimi anında cihaza gider (CC115 tip, CC114 kök). "
                      "Boşluk: Çal/Dur."),
                palette::textDim);
    chordHelpLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (chordHelpLabel);

    styleLabel (statusLabel, {}, palette::textDim);
    addAndMakeVisible (statusLabel);
}

//==============================================================================
void PlexaComponent::resized()
{
    // Cuts from the outside in, and the tabs get what is left. In a window of 1200 by 800, main
    // starts at (8, 94) and measures 1184 by 678, so the tabs are 1184 - 240 - 8 - 300 - 8 = 628
    // wide.
    auto area = getLocalBounds();
    layoutHeader (area);

    statusLabel.setBounds (area.removeFromBottom (statusHeight).reduced (10, 0));

    auto main = area.reduced (8, 6);
    layoutStylePanel (main.removeFromLeft (stylePanelWidth));
    main.removeFromLeft (8);
    layoutChordPanel (main.removeFromRight (chordPanelWidth));
    main.removeFromRight (8);
    // Must come before content is computed, since that reads the new size of the tabs. Tabs of 628
    // by 678 with a bar of 30 give a content of 608 by 628.
    tabs.setBounds (main);

    // The pages lie inside the tabs' content area; each lays out in its own coordinates.
    const juce::Rectangle<int> content (10, 10, juce::jmax (0, tabs.getWidth() - 20),
                                        juce::jmax (0, tabs.getHeight() - tabs.getTabBarDepth() - 20));
    // The pages are laid out even while hidden, so they already fit when their tab is opened.
    layoutSectionsPage (content);
    layoutChordsPage (content);
    layoutSongPage (content);
    layoutLogPage (content);
}

// Cuts the header off the caller's area, which is passed by reference, so resized goes on with the
// part below it.
void PlexaComponent::layoutHeader (juce::Rectangle<int>& area)
{
    auto top = area.removeFromTop (headerHeight).reduced (8, 6);

    auto connection = top.removeFromTop (30);
    layoutFromLeft (connection, { { &portBox, 220 }, { nullptr, 4 }, { &refreshPortsButton, 26 }, { nullptr, 6 },
                                  { &connectButton, 80 }, { nullptr, 6 }, { &pullStylesButton, 110 },
                                  { nullptr, 12 } });
    connectionLabel.setBounds (connection);

    top.removeFromTop (8);
    auto transport = top.removeFromTop (34);
    // These widths add up to 1118, so with the side margins the row needs a window 1134 wide.
    // Below that it is squeezed from the right: at 1000 the row has 984, alignLabel gets 18 of its
    // 60 and alignSlider none.
    layoutFromLeft (transport, { { &playButton, 90 }, { nullptr, 6 }, { &stopButton, 80 }, { nullptr, 14 },
                                 { &tempoSlider, 150 }, { nullptr, 4 }, { &tempoLabel, 70 }, { nullptr, 14 },
                                 { &barLabel, 50 }, { nullptr, 8 }, { &beatDots, 120 }, { nullptr, 8 },
                                 { &syncLabel, 120 }, { nullptr, 14 }, { &followToggle, 110 }, { nullptr, 4 },
                                 { &pedalToggle, 100 }, { nullptr, 4 }, { &alignLabel, 60 }, { nullptr, 2 },
                                 { &alignSlider, 90 } });
}

void PlexaComponent::layoutStylePanel (juce::Rectangle<int> panel)
{
    auto inner = panel.reduced (8, 8);
    auto head = inner.removeFromTop (20);
    styleCountLabel.setBounds (head.removeFromRight (40));
    stylesTitle.setBounds (head);
    inner.removeFromTop (4);
    styleList.setBounds (inner);
}

void PlexaComponent::layoutChordPanel (juce::Rectangle<int> panel)
{
    // The blocks from the heading to the help text add up to 450, so with the margins they need a
    // panel 470 high, which means a window of 592. In a lower one the help text shrinks first.
    auto inner = panel.reduced (10, 10);
    const int innerWidth = inner.getWidth();

    auto head = inner.removeFromTop (24);
    chordNameLabel.setBounds (head.removeFromRight (120));
    chordTitle.setBounds (head);

    auto components = [] (const std::vector<std::unique_ptr<juce::TextButton>>& buttons)
    {
        std::vector<juce::Component*> result;
        for (const auto& button : buttons)
            result.push_back (button.get());
        return result;
    };

    inner.removeFromTop (6);
    // 108 is three rows of 32 + 4, room for 12 roots; the 144 below is four rows, room for 16
    // types. A longer table would need more height here, because layoutGrid does not check it.
    layoutGrid (components (rootButtons), inner.removeFromTop (108), 4, 32);
    inner.removeFromTop (8);
    layoutGrid (components (typeButtons), inner.removeFromTop (144), 4, 32);
    inner.removeFromTop (10);
    chordResetButton.setBounds (inner.removeFromTop (28));
    inner.removeFromTop (10);
    songStepLabel.setBounds (inner.removeFromTop (16));

    auto stepRow = inner.removeFromTop (26);
    songPrevButton.setBounds (stepRow.removeFromLeft (innerWidth / 2 - 3));
    stepRow.removeFromLeft (6);
    songNextButton.setBounds (stepRow);

    inner.removeFromTop (10);
    chordHelpLabel.setBounds (inner.removeFromTop (60));
}

void PlexaComponent::layoutSectionsPage (juce::Rectangle<int> content)
{
    // The 24 stands for four gaps of 6 between five buttons: a content width of 608 gives 584 / 5
    // = 116. The literal 10s below repeat the origin of content.
    const int buttonWidth = (content.getWidth() - 24) / 5;
    for (size_t i = 0; i < sectionButtons.size(); ++i)
    {
        const int index = (int) i;
        sectionButtons[i]->setBounds (10 + (buttonWidth + 6) * (index % 5), 10 + 40 * (index / 5),
                                      buttonWidth, 34);
    }
    // Fixed below three rows of buttons, the third of which ends at 10 + 80 + 34 = 124. A fourth
    // row would reach from 130 to 164, so more than 15 buttons need a lower hint.
    sectionHint.setBounds (10, 140, content.getWidth(), 60);
}

void PlexaComponent::layoutChordsPage (juce::Rectangle<int> content)
{
    // The left column takes 30 percent of the width but at least 260, and jmin keeps it within a
    // very narrow page. A width of 608 gives 182, raised to 260; a width of 1000 gives 300.
    const int leftWidth = juce::jmin (content.getWidth(), juce::jmax (260, content.getWidth() * 30 / 100));
    auto left = content.removeFromLeft (leftWidth);
    content.removeFromLeft (10);
    auto right = content;

    sheetEditor.setBounds (left.removeFromTop (150));
    left.removeFromTop (6);

    auto sheetRow = left.removeFromTop (26);
    layoutFromLeft (sheetRow, { { &extractButton, 120 }, { nullptr, 4 }, { &sheetClearButton, 70 },
                                { nullptr, 6 } });
    sheetSummaryLabel.setBounds (sheetRow);
    left.removeFromTop (6);

    auto queueRow = left.removeFromTop (26);
    // Labels are cut from the left and buttons from the right, so spare width falls between them.
    // Together they need 258, which the minimum column of 260 can hold. Cutting from the right
    // puts the previous button leftmost of the three.
    nextChordLabel.setBounds (queueRow.removeFromLeft (80));
    queueCountLabel.setBounds (queueRow.removeFromLeft (60));
    queueStartButton.setBounds (queueRow.removeFromRight (50));
    queueRow.removeFromRight (4);
    queueNextButton.setBounds (queueRow.removeFromRight (30));
    queueRow.removeFromRight (4);
    queuePrevButton.setBounds (queueRow.removeFromRight (30));
    left.removeFromTop (4);

    auto selectionRow = left.removeFromTop (24);
    layoutFromLeft (selectionRow, { { &placeButton, 96 }, { nullptr, 6 }, { &duplicateSelectedButton, 120 },
                                    { nullptr, 6 }, { &deleteSelectedButton, 90 } });
    left.removeFromTop (4);
    timelineHelpLabel.setBounds (left.removeFromBottom (80));
    // The viewport needs its bounds first, as getMaximumVisibleWidth depends on them. That width
    // leaves out a visible vertical bar, so the chips do not run beneath it.
    queueViewport.setBounds (left);
    // The queue wraps its chips to the width, so it is laid out on every resize.
    queueView.setSize (queueViewport.getMaximumVisibleWidth(), queueView.getHeight());
    // setSize calls resized when the size changes; this call covers the case in which it stays the
    // same.
    queueView.resized();

    auto sectionRow = right.removeFromTop (26);
    layoutFromLeft (sectionRow, { { &sectionTypeBox, 100 }, { nullptr, 4 }, { &barsSlider, 90 }, { nullptr, 4 },
                                  { &addSectionButton, 70 }, { nullptr, 4 }, { &addFromClipboardButton, 90 },
                                  { nullptr, 10 }, { &chordEntry, 110 }, { nullptr, 10 } });
    selectedChordLabel.setBounds (sectionRow.removeFromRight (70));
    selectedChordTitle.setBounds (sectionRow.removeFromRight (80));
    cursorLabel.setBounds (sectionRow);
    right.removeFromTop (6);
    timelineViewport.setBounds (right);
    timeline.setSize (timelineViewport.getMaximumVisibleWidth(), timeline.getHeight());
}

void PlexaComponent::layoutSongPage (juce::Rectangle<int> content)
{
    auto head = content.removeFromTop (44);
    // Six columns with five gaps of 8, hence the 40: a width of 608 gives 568 / 6 = 94 per column.
    const int columnWidth = (content.getWidth() - 40) / 6;
    juce::Component* fields[] = { &songNameEditor, &songKeyEditor, &songTempoEditor,
                                  &songStyleEditor, &modeBox, &meterBox };
    auto columns = head;
    for (size_t i = 0; i < songFieldLabels.size(); ++i)
    {
        const auto column = columns.removeFromLeft (columnWidth);
        columns.removeFromLeft (8);
        songFieldLabels[i].setBounds (column.getX(), head.getY(), column.getWidth(), 16);
        // The field takes at most 24 below the 16 of its label: a head of 44 gives the smaller of
        // 28 and 24. On a very low page it shrinks with the head.
        fields[i]->setBounds (column.getX(), head.getY() + 16, column.getWidth(),
                              juce::jmin (head.getHeight() - 16, 24));
    }

    content.removeFromTop (10);
    // Buttons and summary are cut from the bottom up, so the draft list gets the height that
    // remains in the middle.
    auto buttons = content.removeFromBottom (28);
    layoutFromLeft (buttons, { { &addDraftSectionButton, 120 }, { nullptr, 6 }, { &saveButton, 110 },
                               { nullptr, 6 }, { &openButton, 90 }, { nullptr, 6 }, { &clearDraftButton, 130 } });
    content.removeFromBottom (6);
    songSummaryLabel.setBounds (content.removeFromBottom (36));
    draftViewport.setBounds (content);
    draftRows.setSize (draftViewport.getMaximumVisibleWidth(), draftRows.getHeight());
    draftRows.resized();
}

void PlexaComponent::layoutLogPage (juce::Rectangle<int> content)
{
    auto row = content.removeFromTop (24);
    // Cut from the right, so the order on screen is the reverse of the code: the clear button
    // stands at the far right.
    logClearButton.setBounds (row.removeFromRight (80));
    row.removeFromRight (6);
    timingDumpButton.setBounds (row.removeFromRight (90));
    row.removeFromRight (6);
    sdDiagButton.setBounds (row.removeFromRight (80));
    content.removeFromTop (4);
    logEditor.setBounds (content);
}

//==============================================================================
void PlexaComponent::paint (juce::Graphics& g)
{
    const ActivityScope scope (messageActivity, "paint");
    g.fillAll (palette::bg);

    g.setColour (palette::panel);
    g.fillRect (0, 0, getWidth(), juce::jmin (headerHeight, getHeight()));
    g.setColour (palette::border);
    g.drawHorizontalLine (headerHeight, 0.0f, (float) getWidth());

    // 122 is the header of 88, the status line of 22 and two margins of 6; 94 is 88 + 6, and 308
    // is chordPanelWidth + 8. A height of 800 gives 678, the same as main in resized. These
    // literals must follow the layout, or the backgrounds slip away from the widgets.
    const int panelHeight = juce::jmax (0, getHeight() - 122);
    const juce::Rectangle<int> sidePanels[] = { { 8, 94, stylePanelWidth, panelHeight },
                                                { getWidth() - 308, 94, chordPanelWidth, panelHeight } };
    for (const auto& panel : sidePanels)
    {
        g.setColour (palette::panel);
        g.fillRoundedRectangle (panel.toFloat(), 6.0f);
        g.setColour (palette::border);
        // The half-pixel offset centres the one-pixel outline on whole pixels, which keeps it
        // sharp, and taking 1 from the size keeps the right and bottom edges inside the panel.
        // jmax stops a height of 0 from becoming -1.
        g.drawRoundedRectangle ((float) panel.getX() + 0.5f, (float) panel.getY() + 0.5f,
                                (float) juce::jmax (0, panel.getWidth() - 1),
                                (float) juce::jmax (0, panel.getHeight() - 1), 6.0f, 1.0f);
    }
}

} // namespace plexa
