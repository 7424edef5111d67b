#pragma once

#include "device/DeviceState.h"
#include "device/MidiPorts.h"
#include "device/ReplyPoster.h"
#include "device/StyleItem.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace plexa
{

// The only connection to the device: opens its output and the input of the
// same name, queues every outgoing message for a 1 ms sender thread, decodes
// what the device sends and keeps a timing log.
//
// Senders may be called from any thread. The sync and pedal callbacks run on
// the MIDI input thread; the style list, state and SD callbacks are posted to
// the message thread. Assign the callbacks before the first open.
class DeviceLink : private juce::MidiInputCallback,
                   private juce::HighResolutionTimer
{
public:
    struct LogEntry
    {
        double timeMs; // high-resolution millisecond counter
        char code;     // 'B' beat, 'E' pedal, 'F' repeat burst, 'M' bar, 'N' chord now, 'P' chord next beat, 'S' section
        int value;
    };

    static constexpr std::size_t outQueueCapacity = 4096;
    static constexpr std::size_t timingLogCapacity = 4000;

    // The operating system's MIDI ports.
    DeviceLink();
    // Any other port layer, e.g. in-process ports.
    explicit DeviceLink (std::shared_ptr<MidiPorts> portLayer);
    ~DeviceLink() override;

    // The ports this link opens; list outputs here to offer them to the user.
    MidiPorts& getPorts() const { return *ports; }

    // Message thread. Closes any connection first; false when the output cannot be opened.
    bool open (const juce::MidiDeviceInfo& port);
    void close();

    void sendChordNow (int root, int type);
    void sendChordNextBeat (int root, int type);
    void sendChordReset();
    void sendPlay (bool on);
    void sendTempo (int bpm);
    void sendSongStep (int direction);
    void requestStyleList();
    void requestState();
    void sendStyleSelect (int id);
    void sendSection (int kind, int variation, std::uint8_t mode);
    void sendArmSection (int kind, int variation, std::uint8_t mode);
    void sendFillTarget (int fillVariation, int mainVariation);
    void sendSysEx (const std::vector<std::uint8_t>& payload); // the bytes after the manufacturer id

    // Dropped silently while closed or when outQueueCapacity messages wait.
    void enqueue (const juce::MidiMessage& m);

    void logEvent (char code, int value);
    juce::String dumpLog() const;
    void clearLog();

    // The input port's callback; `source` is not used and may be null.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    std::function<void (int)> onBar;     // controller 120, bar from 0
    std::function<void (int)> onBeat;    // controller 121, beat from 1
    std::function<void (int)> onSection; // controller 122, kind * 8 + variation
    std::function<void (int)> onPedal;   // -1 back, +1 forward
    std::function<void (const std::vector<StyleItem>&)> onStyleList;
    std::function<void (const DeviceState&)> onState;
    std::function<void (const juce::String&)> onSdText; // empty text: end of the listing

    std::vector<juce::MidiMessage> outQ;
    std::deque<LogEntry> timingLog;
    juce::CriticalSection logLock;
    std::unique_ptr<OutputPort> output; // non-null: connected
    std::unique_ptr<InputPort> input;   // non-null: sync messages can arrive
    juce::String deviceName;
    juce::CriticalSection lock;
    std::vector<StyleItem> pendingStyles;
    std::array<int, 3> lastValue { -1, -1, -1 };
    std::array<double, 3> lastTime { 0.0, 0.0, 0.0 };
    std::int64_t duplicateCount = 0; // 64 bits: a device repeating for years cannot wrap it

protected:
    // The clock of the repeat filter and the timing log; tests may replace it.
    virtual double currentTimeMs() const;

private:
    void hiResTimerCallback() override;

    void openInputNamed (const juce::String& name);
    void drainOutQueue();
    void sendController (int controller, int value);
    void sendChordPair (int typeController, int type, int rootController, int root);

    void handleController (int controller, int value);
    void handleSyncMessage (int index, int value);
    void handleSysEx (const std::uint8_t* data, int size);
    void addPendingStyle (StyleItem item);
    void deliverStyleList();
    void postSdText (const juce::String& text);
    void postState (const DeviceState& state);

    std::shared_ptr<MidiPorts> ports;
    std::size_t pendingStyleChars = 0; // guarded by lock
    ReplyPoster replies;

    JUCE_DECLARE_NON_COPYABLE (DeviceLink)
};

} // namespace plexa
