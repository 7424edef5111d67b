#include "device/DeviceLink.h"
#include "device/VirtualMidiPorts.h"

#include "FuzzText.h"

#include <juce_events/juce_events.h>

// The fuzzer's bytes are cut into messages as a MIDI input would deliver them:
// a header byte below 0x80 gives a raw message of 1-8 bytes, any other a SysEx
// whose body is up to 508 bytes; bits 3-5 of the header move the clock.
namespace
{
class FuzzLink : public plexa::DeviceLink
{
public:
    FuzzLink() : plexa::DeviceLink (std::make_shared<plexa::VirtualMidiPorts>())
    {
        onBar = [] (int v) { FUZZ_CHECK (v >= 0 && v < 128); };
        onBeat = [] (int v) { FUZZ_CHECK (v >= 0 && v < 128); };
        onSection = [] (int v) { FUZZ_CHECK (v >= 0 && v < 128); };
        onPedal = [] (int v) { FUZZ_CHECK (v == -1 || v == 1); };
        onStyleList = [] (const std::vector<plexa::StyleItem>& list)
        {
            for (const auto& item : list)
                FUZZ_CHECK (item.id >= 0 && item.id < 16384 && item.name == item.name.trim());
        };
        onState = [] (const plexa::DeviceState& s) { FUZZ_CHECK (s.tempo >= 40 && s.tempo < 40 + 256); };
        onSdText = [] (const juce::String& text) { FUZZ_CHECK (! text.containsChar (0)); };
    }

    double now = 1000.0;

protected:
    double currentTimeMs() const override { return now; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI messageLoop; // this thread becomes the message thread
    // A fresh link per input: each input replays alone and leaves nothing behind.
    FuzzLink link;

    while (size > 0)
    {
        const uint8_t header = *data++;
        --size;
        link.now += (header >> 3) & 7;

        const size_t wanted = header < 0x80 ? (size_t) (header & 7) + 1 : (size_t) (header & 0x7F) * 4;
        const size_t length = std::min (size, wanted);
        const auto message = header < 0x80
                               ? (length > 0 ? juce::MidiMessage (data, (int) length) : juce::MidiMessage())
                               : juce::MidiMessage::createSysExMessage (data, (int) length);
        link.handleIncomingMidiMessage (nullptr, message);
        data += length;
        size -= length;
    }

    FUZZ_CHECK (link.timingLog.size() <= plexa::DeviceLink::timingLogCapacity);
    {
        const juce::ScopedLock sl (link.lock);
        FUZZ_CHECK (link.pendingStyles.size() <= 16384);
    }

    // Let the posted replies run before the next input, behind a marker posted last.
    bool markerRan = false;
    juce::MessageManager::callAsync ([&markerRan] { markerRan = true; });
    while (! markerRan)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0); // one message each
    return 0;
}
