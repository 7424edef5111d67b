/*
 * Runs the player against a bare virtual port and turns what it sends into short text lines that
 * tests can compare. Messages reach record() through the port's receiver, and sent() pushes a
 * marker through the same queue to learn when everything before it has arrived. Sent messages,
 * status lines and the change count share one mutex, and reading any of them also empties it, so a
 * test must drain old output before the step it wants to check.
 */
#include "tests/player/PlayerFixture.h"

#include "notation/Chords.h"
#include "notation/Sections.h"

#include <chrono>
#include <utility>
#include <thread>

namespace plexa::test
{
namespace
{
// A controller the player never sends: marks the end of what was queued before it.
constexpr int markerChannel = 16;
// The channel, the controller number and the message type must all match, so controller 127 on
// another channel is still recorded as ordinary output.
constexpr int markerController = 127;

bool isMarker (const juce::MidiMessage& m)
{
    return m.isController() && m.getChannel() == markerChannel && m.getControllerNumber() == markerController;
}

std::string hex (const juce::MidiMessage& m)
{
    return juce::String::toHexString (m.getRawData(), m.getRawDataSize()).toStdString();
}
} // namespace

// Lines and messages need not match in number, because a chord takes two messages. What fits no
// known form stays as its raw bytes in hex, so unexpected output shows up in a comparison.
std::vector<std::string> describe (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const auto& m = messages[i];
        std::string line = hex (m);

        // True only if the very next message completes the pair. The bounds test comes before the
        // access, so a lone first half at the end falls through to hex.
        const auto pairedWith = [&] (int first, int second) {
            return m.isController() && m.getControllerNumber() == first && i + 1 < messages.size()
                   && messages[i + 1].isController() && messages[i + 1].getControllerNumber() == second;
        };

        // The type comes first and the root second: 115 with value 1, then 114 with value 9, gives
        // "now Am". The ++i consumes the second message, while m stays bound to the first.
        if (pairedWith (115, 114))
            line = "now " + utf8 (chordName (messages[++i].getControllerValue(), m.getControllerValue()));
        else if (pairedWith (112, 113))
            line = "next " + utf8 (chordName (messages[++i].getControllerValue(), m.getControllerValue()));
        else if (m.isController() && m.getControllerNumber() == 116)
            line = m.getControllerValue() == 127 ? "play" : "stop";
        else if (m.isSysEx() && m.getSysExDataSize() == 5 && m.getSysExData()[1] == 0x07)
        {
            const auto* d = m.getSysExData();
            line = "section " + utf8 (sectionName (d[2], d[3])) + " mode " + std::to_string (d[4]);
        }
        else if (m.isSysEx() && m.getSysExDataSize() == 4 && m.getSysExData()[1] == 0x08)
        {
            const auto* d = m.getSysExData();
            // The fill number counts from 0 on the wire and from 1 in the text, so d[2] == 0 reads
            // "fill 1".
            line = "fill " + std::to_string (d[2] + 1) + " -> " + utf8 (sectionName (SectionKind::Main, d[3]));
        }

        lines.push_back (line);
    }
    return lines;
}

PlayerFixture::PlayerFixture()
{
    pair = ports->addPortPair ("Test device");
    pair->setReceiver ([this] (const juce::MidiMessage& m) { record (m); });
    EXPECT_TRUE (link.open (pair->getOutputInfo()));

    player.onStatus = [this] (const juce::String& line) {
        const std::lock_guard<std::mutex> guard (mutex);
        lines.push_back (line.toStdString());
    };
    player.onChanged = [this] {
        const std::lock_guard<std::mutex> guard (mutex);
        ++changeCount;
    };

    // Drained here so that a test's first sent() holds only its own output.
    sent(); // the hello
}

PlayerFixture::~PlayerFixture()
{
    // The link closes while the receiver is still set; after that the receiver, which captures
    // this object, is removed.
    link.close();
    pair->setReceiver (nullptr);
}

void PlayerFixture::record (const juce::MidiMessage& message)
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (isMarker (message))
        ++markers;
    else
        messages.push_back (message);
}

// Blocks until the link has delivered its queue, then takes the recorded messages. A fixed sleep
// would be either slow or unreliable; the marker gives a definite end.
std::vector<std::string> PlayerFixture::sent()
{
    int expected = 0;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Markers are counted over the fixture's whole life and never reset, so this call waits
        // for one more than it has seen: after two earlier calls it waits for the third.
        expected = markers + 1;
    }
    link.enqueue (juce::MidiMessage::controllerEvent (markerChannel, markerController, 0));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            if (markers >= expected)
                break;
        }
        if (std::chrono::steady_clock::now() > deadline)
        {
            // A timeout fails the test without ending it; what did arrive is still returned.
            ADD_FAILURE() << "the link did not deliver its queue";
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::vector<juce::MidiMessage> taken;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Swapped out under the lock, so the slower describing runs without holding up the
        // receiver.
        taken.swap (messages);
    }

    return describe (taken);
}

std::vector<std::string> PlayerFixture::statuses()
{
    const std::lock_guard<std::mutex> guard (mutex);
    std::vector<std::string> taken;
    taken.swap (lines);
    return taken;
}

int PlayerFixture::changes()
{
    const std::lock_guard<std::mutex> guard (mutex);
    return std::exchange (changeCount, 0);
}

// Replaces only the rows. Indices such as arrIdx and followPos keep their values, so a test that
// depends on them must set them itself.
void PlayerFixture::arrange (const std::vector<std::string>& rows)
{
    const juce::ScopedLock sl (player.lock);
    player.sections.clear();
    for (const auto& row : rows)
    {
        auto text = juce::String::fromUTF8 (row.c_str());
        // "MainA*: C G" gives the name "MainA", looped, with the row "C G". The star is looked for
        // after trimming, so a space before the colon does no harm.
        auto name = text.upToFirstOccurrenceOf (":", false, false).trim();
        const auto looped = name.endsWithChar ('*');
        if (looped)
            name = name.dropLastCharacters (1);
        player.sections.push_back ({ name, text.fromFirstOccurrenceOf (":", false, false).trim(), looped });
    }
}

juce::String PlayerFixture::rowOf (int section)
{
    const juce::ScopedLock sl (player.lock);
    // at() throws on an index outside the arrangement.
    return player.sections.at ((size_t) section).chords;
}

void PlayerFixture::beats (const std::vector<int>& deviceBeats)
{
    for (auto beat : deviceBeats)
        player.onSyncBeat (beat);
}

void PlayerFixture::beatsInBars (int beatCount)
{
    const auto bpb = beatsPerBar();
    // Each call begins again on beat 1: with four beats per bar, six beats go out as 1 2 3 4 1 2.
    for (int i = 0; i < beatCount; ++i)
        player.onSyncBeat (i % bpb + 1);
}

void PlayerFixture::startFollowing (int startSection)
{
    {
        const juce::ScopedLock sl (player.lock);
        player.follow = true;
        player.startIdx = startSection;
    }
    player.setPlaying (true);
    // sent() goes first because it waits for the queue; the other two then clear the status lines
    // and the change count left by starting.
    sent();
    statuses();
    changes();
}

} // namespace plexa::test
