/*
 * Writes time-stamped messages to the log page and the status line and keeps the latest ones in a
 * bounded list; errors reported as status take the same path.
 */
#include "app/views/PlexaComponent.h"

#include "tracing/ActivityScope.h"

namespace plexa
{

namespace
{
constexpr size_t maxLogLines = 40;
}

void PlexaComponent::log (const juce::String& text)
{
    const ActivityScope scope (messageActivity, "log");
    const auto line = "[" + juce::Time::getCurrentTime().toString (false, true, true, true) + "] " + text;

    {
        const juce::ScopedLock sl (logLinesLock);
        logLines.push_back (line);
        // The 41st line pushes out the oldest.
        if (logLines.size() > maxLogLines)
            logLines.pop_front();
    }

    // Also drops a selection, which the insert would otherwise replace.
    logEditor.moveCaretToEnd();
    logEditor.insertTextAtCaret (line + "\n");

    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, palette::textDim);
}

void PlexaComponent::setStatus (const juce::String& text, bool error)
{
    if (error)
    {
        log (text);
        // Has to follow log(), which sets the dim colour.
        statusLabel.setColour (juce::Label::textColourId, palette::orange);
        return;
    }

    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, palette::textDim);
}

} // namespace plexa
