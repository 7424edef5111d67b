#include "app/views/PlexaComponent.h"

namespace plexa
{

void PlexaComponent::refreshTransport()
{
    const juce::ScopedLock sl (arr.lock);
    const bool playing = arr.playing;
    playButton.setButtonText (utf8 (playing ? "▶ Çalıyor" : "▶ Çal"));
    playButton.setToggleState (playing, juce::dontSendNotification);
    if (! playing)
    {
        barLabel.setText (utf8 ("—"), juce::dontSendNotification);
        beatDots.current = -1;
        beatDots.repaint();
    }
}

void PlexaComponent::refreshSectionButtons()
{
}

void PlexaComponent::refreshChordButtons()
{
}

} // namespace plexa
