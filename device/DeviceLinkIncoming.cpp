/*
 * Decodes what the device sends. Pedal and sync controllers are handled on the calling input
 * thread and reach their callbacks there, while SysEx replies are turned into values that
 * ReplyPoster carries to theirs. Style items gather in pendingStyles under lock until the end
 * message delivers them as one list. Bar, beat and section values first pass a repeat filter whose
 * state has no lock, so messages must come in one at a time.
 */
#include "device/DeviceLink.h"

#include "device/Protocol.h"
#include "tracing/ActivityScope.h"

#include <algorithm>
#include <limits>

namespace plexa
{
namespace
{
// Short enough that a value which rightly comes round again, say 200 ms later, is accepted.
constexpr double repeatWindowMs = 30.0;
constexpr int repeatLogEvery = 1000;

// A list can name at most every 14-bit id once or twice; a device that never
// ends its list must not grow it without bound.
constexpr std::size_t maxPendingStyles = 16384;
// Needed beside the item limit, because a few items with very long names could also take a lot of
// memory.
constexpr std::size_t maxPendingStyleChars = 1024 * 1024;

// Indexed like lastValue and lastTime: bar, beat, section.
constexpr std::array<char, 3> syncLogCodes { 'M', 'B', 'S' };

// One character per byte, the byte value as its code point; a 0 byte adds nothing.
// Built as UTF-8 in one pass: appending character by character is quadratic.
juce::String bytesAsText (const std::uint8_t* bytes, int count)
{
    std::string utf8;
    // Twice the count is the worst case, as a byte from 0x80 up takes two bytes in UTF-8.
    utf8.reserve ((size_t) juce::jmax (0, count) * 2);
    for (int i = 0; i < count; ++i)
    {
        const auto byte = bytes[i];
        if (byte == 0)
            continue;
        if (byte < 0x80)
        {
            utf8.push_back ((char) byte);
        }
        else
        {
            // Two-byte form: 0xE9 becomes 0xC3 0xA9.
            utf8.push_back ((char) (0xC0 | (byte >> 6)));
            utf8.push_back ((char) (0x80 | (byte & 0x3F)));
        }
    }
    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

bool hasSevenBitData (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    return message.getRawDataSize() >= 3 && raw[1] < 0x80 && raw[2] < 0x80;
}
} // namespace

void DeviceLink::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const ActivityScope scope (midiInActivity, "handleIncomingMidiMessage");

    if (message.isController())
    {
        if (hasSevenBitData (message)) // a torn message from the driver is not a controller
            handleController (message.getControllerNumber(), message.getControllerValue());
    }
    else if (message.isSysEx())
    {
        const int size = message.getSysExDataSize();
        // handleSysEx reads its first bytes unchecked, so this test has to come first. The data
        // excludes the 0xF0, which puts the manufacturer id at index 0.
        if (size >= protocol::minSysExLength)
            handleSysEx (message.getSysExData(), size);
    }
}

void DeviceLink::handleController (int controller, int value)
{
    if (controller == protocol::ccPedal)
    {
        logEvent ('E', value);
        if (onPedal)
            onPedal (value == protocol::pedalBack ? -1 : 1);
    }
    else if (controller >= protocol::ccBar && controller <= protocol::ccSection)
    {
        // Relies on the three sync controllers being consecutive: 120, 121 and 122 give index 0, 1
        // and 2.
        handleSyncMessage (controller - protocol::ccBar, value);
    }
}

void DeviceLink::handleSyncMessage (int index, int value)
{
    const auto i = (std::size_t) index;
    const double now = currentTimeMs();
    // With a value accepted at 0 ms, repeats at 10 and 20 ms are dropped and one at 30 ms passes
    // and restarts the window. A different value passes at once, and so does the first, since -1
    // matches no controller value.
    if (value == lastValue[i] && now - lastTime[i] < repeatWindowMs)
    {
        // Measured from the last accepted message, so a stream of repeats stays filtered.
        ++duplicateCount;
        // Logs repeats 1, 1001, 2001 and so on, so a burst does not push the useful entries out of
        // the log. The count is a running total over all three controllers.
        if (duplicateCount % repeatLogEvery == 1)
            logEvent ('F', (int) std::min<std::int64_t> (duplicateCount, std::numeric_limits<int>::max()));
        return;
    }

    lastValue[i] = value;
    lastTime[i] = now;
    logEvent (syncLogCodes[i], value);

    const auto& callback = index == 0 ? onBar : index == 1 ? onBeat : onSection;
    // Runs with no lock held and after the filter state is updated.
    if (callback)
        callback (value);
}

void DeviceLink::handleSysEx (const std::uint8_t* data, int size)
{
    if (data[0] != protocol::manufacturerId)
        return;

    switch (data[1])
    {
        case protocol::cmdStyleItem:
            // The id joins two 7-bit halves, so 2 and 44 give 300, as sendStyleSelect splits it.
            // The name is the rest of the data from byte 4.
            if (size >= protocol::minStyleItemLength)
                addPendingStyle ({ ((data[2] & 0x7F) << 7) | (data[3] & 0x7F),
                                   bytesAsText (data + 4, size - 4).trim() });
            break;

        case protocol::cmdStyleListEnd:
            deliverStyleList();
            break;

        case protocol::cmdSdLine:
            postSdText (bytesAsText (data + 2, size - 2));
            break;

        case protocol::cmdSdListEnd:
            postSdText ({});
            break;

        case protocol::cmdStateReport:
            if (size >= protocol::minStateReportLength)
            {
                DeviceState state;
                state.playing = data[2] != 0;
                state.sectionKind = data[3];
                state.sectionVariation = data[4];
                state.tempo = data[5] + protocol::tempoOffset;
                state.chordRoot = data[6];
                state.chordType = data[7];
                // A report without a meter is still delivered, with the zeros DeviceState starts
                // with.
                if (size >= protocol::stateReportWithMeterLength)
                {
                    state.meterNumerator = data[8];
                    state.meterDenominator = data[9];
                }
                postState (state);
            }
            break;

        default:
            break;
    }
}

void DeviceLink::addPendingStyle (StyleItem item)
{
    const auto chars = (std::size_t) item.name.length();
    const juce::ScopedLock sl (lock);
    // An item over either limit is skipped and the rest of the list is kept; a shorter name may
    // still fit after a long one was refused.
    if (pendingStyles.size() >= maxPendingStyles || pendingStyleChars + chars > maxPendingStyleChars)
        return;
    pendingStyleChars += chars;
    pendingStyles.push_back (std::move (item));
}

void DeviceLink::deliverStyleList()
{
    std::vector<StyleItem> list;
    {
        const juce::ScopedLock sl (lock);
        // Empties pendingStyles for the next list and keeps the lock short; the cost is then
        // worked out without it.
        list.swap (pendingStyles);
        pendingStyleChars = 0;
    }

    // Counts capacity rather than size, because the queued reply holds the vector's whole block,
    // plus the names, until it has run. An empty list costs nothing but is still posted.
    auto cost = list.empty() ? 0 : ReplyPoster::heapBlockBytes (list.capacity() * sizeof (StyleItem));
    for (const auto& item : list)
        cost += ReplyPoster::heapBytesOf (item.name);
    replies.post (cost, [this, list = std::move (list)]
    {
        if (onStyleList)
            onStyleList (list);
    });
}

void DeviceLink::postSdText (const juce::String& text)
{
    replies.post (ReplyPoster::heapBytesOf (text), [this, text]
    {
        if (onSdText)
            onSdText (text);
    });
}

void DeviceLink::postState (const DeviceState& state)
{
    // Costs 0 because DeviceState holds plain numbers and owns no heap memory.
    replies.post (0, [this, state]
    {
        if (onState)
            onState (state);
    });
}

} // namespace plexa
