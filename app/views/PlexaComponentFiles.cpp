/*
 * Loads songs into the player and the song form, and gathers both for saving. Opening runs from
 * the dialog through openZsngChosen to openZsng, which parses the whole file before it changes
 * anything. Saving copies the sections and the form fields first and hands the copies to the
 * dialog's completion. Both dialogs share the one chooser member and start from the folder
 * remembered in the settings.
 */
#include "app/views/PlexaComponent.h"

#include "app/views/SongDialogs.h"
#include "lumo/FocusReturn.h"
#include "notation/files/RegularFile.h"
#include "tracing/ActivityScope.h"

namespace plexa
{

namespace
{
constexpr const char* lastDirKey = "lastDir";
constexpr int chordsTab = 1;

// The limit is the program's own: such a file may well have its header.
juce::String tooLargeMessage()
{
    // Shifting by 20 bits turns bytes into whole megabytes: 8388608 becomes 8.
    return utf8 ("dosya çok büyük (sınır ") + juce::String ((juce::int64) (songFileByteLimit >> 20)) + " MB)";
}
} // namespace

// Everything is read into locals first, so a file that is too large or does not parse leaves the
// current song as it was and only sets the status line.
void PlexaComponent::openZsng (const juce::File& file)
{
    const ActivityScope scope (messageActivity, "openZsng");

    auto content = readRegularFile (file, songFileByteLimit);
    if (content.outcome == FileContent::Outcome::tooLarge)
    {
        setStatus (file.getFileName() + ": " + tooLargeMessage(), true);
        return;
    }

    // The bytes are moved out here, so content.bytes must not be used afterwards.
    const auto text = decodedFileText (std::move (content.bytes));
    SongInfo info;
    std::vector<SectionRow> rows;
    juce::String error;

    if (! readZsng (text, info, rows, error))
    {
        setStatus (file.getFileName() + ": " + error, true);
        return;
    }

    // Taken before the rows are moved into the player, because the log line below still needs the
    // number.
    const auto count = rows.size();
    {
        // The views are refreshed once, with the new sections under the new meter.
        const RefreshBatch batch (*this);
        // The meter comes first, so that its line, if any, precedes the load line.
        applySongInfo (info);
        {
            // The sections, the index and the follow state change under one lock, so no thread
            // that takes it can see the new sections with an old index.
            const juce::ScopedLock sl (arr.lock);
            arr.sections = std::move (rows);
            arr.arrIdx = 0;
            arr.resetFollow();
        }
        // With the batch open, these two calls only mark their views as due; the rebuild happens
        // at the closing brace, after the player's lock has been released.
        refreshTimeline();
        refreshDraft();
    }
    tabs.setCurrentTabIndex (chordsTab);
    log (".zsng yuklendi: " + file.getFileName() + " (" + juce::String ((juce::int64) count) + utf8 (" bölüm)"));
    // Events that came in during a long load, a close request among them, go next.
    windowEvents.nudge();
}

juce::File PlexaComponent::songDialogFolder()
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument, and hides the free function.
    return plexa::songDialogFolder (properties.getUserSettings()->getValue (lastDirKey));
}

void PlexaComponent::saveZsngDialog()
{
    std::vector<SectionRow> rows;
    {
        // Copied under the lock, so the player is not held up while the dialog is open.
        const juce::ScopedLock sl (arr.lock);
        rows = arr.sections;
    }

    if (rows.empty())
    {
        setStatus (utf8 ("Önce en az bir bölüm ekle."), true);
        return;
    }

    const auto info = gatherSongInfo();
    const auto dialog = saveSongDialog (info.name, songDialogFolder());

    // What is saved is fixed now: edits made while the dialog is open are not.
    chooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.initial, dialog.pattern, true, false, nullptr);
    // Returns at once, and the completion runs later, so it holds its own copies of info and rows
    // and checks that the component still exists.
    chooser->launchAsync (dialog.flags, lumo::givingFocusBack (
                          [safeThis = juce::Component::SafePointer<PlexaComponent> (this), info, rows] (
                              const juce::FileChooser& done)
                          {
                              if (auto* component = safeThis.getComponent())
                              {
                                  component->saveZsng (done.getResult(), info, rows);
                                  component->windowEvents.nudge();
                              }
                          }));
}

void PlexaComponent::openZsngDialog()
{
    const auto dialog = openSongDialog (songDialogFolder());

    // The chooser must outlive this method for its dialog to stay open, hence the member.
    // Assigning a new one destroys the previous one.
    chooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.initial, dialog.pattern, true, false, nullptr);
    chooser->launchAsync (dialog.flags, lumo::givingFocusBack (
                          [safeThis = juce::Component::SafePointer<PlexaComponent> (this)] (const juce::FileChooser& done)
                          {
                              if (auto* component = safeThis.getComponent())
                              {
                                  component->openZsngChosen (done.getResult());
                                  component->windowEvents.nudge();
                              }
                          }));
}

void PlexaComponent::openZsngChosen (const juce::File& result)
{
    // A cancelled dialog gives an empty file; leaving here keeps the remembered folder.
    if (result == juce::File())
        return;

    // Stored before loading, so the folder is remembered even when the song itself is rejected.
    properties.getUserSettings()->setValue (lastDirKey, result.getParentDirectory().getFullPathName());
    openZsng (result);
}

SongInfo PlexaComponent::gatherSongInfo()
{
    SongInfo info;
    info.name = songNameEditor.getText().trim();
    info.key = songKeyEditor.getText().trim();
    info.tempo = songTempoEditor.getText().trim();
    info.style = songStyleEditor.getText().trim();
    info.meter = meterBox.getText().trim();
    // Id 2 is the automatic mode; id 1 and an empty selection both give false. applySongInfo maps
    // the flag back the same way.
    info.autoMode = modeBox.getSelectedId() == 2;
    return info;
}

void PlexaComponent::applySongInfo (const SongInfo& info)
{
    songNameEditor.setText (info.name, false);
    songKeyEditor.setText (info.key, false);
    songTempoEditor.setText (info.tempo, false);
    songStyleEditor.setText (info.style, false);
    modeBox.setSelectedId (info.autoMode ? 2 : 1, juce::dontSendNotification);
    // A song without a meter gets 4/4 rather than keeping the previous song's. The false marks the
    // meter as not coming from the device.
    setMeter (info.meter.isEmpty() ? juce::String ("4/4") : info.meter, false);
}

// Returns an empty string when no listed style has the selected id, as before the first click or
// while a new list is awaited.
juce::String PlexaComponent::selectedStyleName()
{
    for (const auto& style : styles)
        if (style.id == selectedStyleId)
            return style.name;
    return {};
}

} // namespace plexa
