/*
 * Plays the part of a MIDI arranger for tests. Messages from the host come in through receive,
 * which records them, updates the state and collects replies; a clock thread calls tick over and
 * over to play beats from that same state. Test threads set up and read the state through the
 * public methods. One mutex guards it all, and both receive and tick gather their outgoing
 * messages under the lock but send them after releasing it, so a port that calls straight back
 * into the device does not deadlock.
 */
#include "tests/support/SimulatedDevice.h"

#include "device/Protocol.h"

#include <array>
#include <chrono>
#include <thread>

namespace plexa::test
{
namespace
{
constexpr int noChord = 127;

// The body holds manufacturer, command and data only; createSysExMessage adds the F0 and F7 around
// it.
juce::MidiMessage sysExReply (std::uint8_t command, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> body { protocol::manufacturerId, command };
    body.insert (body.end(), data.begin(), data.end());
    return juce::MidiMessage::createSysExMessage (body.data(), (int) body.size());
}

juce::MidiMessage syncController (int controller, int value)
{
    // Controller values have seven bits, so a long run wraps: bar 130 goes out as 2.
    return juce::MidiMessage::controllerEvent (protocol::midiChannel, controller, value & 0x7F);
}

std::uint8_t sevenBits (int value)
{
    return (std::uint8_t) (value & 0x7F);
}
} // namespace

// Guarded by the device's mutex throughout. bar counts from 0 since the start, beatInBar is the
// beat to be played next (from 1), and barInSection counts the finished bars of the current
// section. A nextChordRoot of -1 means no chord is waiting, and a fill target of -1 means none was
// set.
struct SimulatedDevice::State
{
    std::vector<StyleItem> styles;
    std::vector<std::string> sdLines;
    int tempo = 120;
    int numerator = 4;
    int denominator = 4;
    bool reportsMeter = true;
    int sectionBars = 4;
    bool repeatSync = false;

    std::vector<Received> received;
    int hellos = 0;
    int byes = 0;
    int styleId = -1;
    int songSteps = 0;
    int chordRoot = noChord;
    int chordType = 0;
    int chordTypeNow = 0;  // 115 waits for its 114
    int nextChordType = 0; // 112 waits for its 113
    int nextChordRoot = -1;

    SectionId section { SectionKind::Main, 0 };
    bool hasArmed = false;
    SectionId armed;
    std::uint8_t armedMode = protocol::switchAtBarEnd;
    std::array<int, 8> fillTargets { -1, -1, -1, -1, -1, -1, -1, -1 };

    bool playing = false;
    double nextBeatMs = 0.0;
    int bar = 0;
    int beatInBar = 1;
    int barInSection = 0;
    bool announceSection = false;
};

// The device's beat clock.
class SimulatedDevice::Clock : public juce::Thread
{
public:
    explicit Clock (SimulatedDevice& device) : juce::Thread ("Simulated device clock"), owner (device) {}
    // A negative time-out waits for as long as the thread needs and never kills it, since it could
    // be holding the mutex.
    ~Clock() override { stopThread (-1); }

    void run() override
    {
        while (! threadShouldExit())
            owner.tick();
    }

private:
    SimulatedDevice& owner;
};

SimulatedDevice::SimulatedDevice (VirtualMidiPorts& portLayer, const juce::String& portName)
    : ports (portLayer),
      pair (portLayer.addPortPair (portName)),
      state (std::make_unique<State>()),
      clock (std::make_unique<Clock> (*this))
{
    // By now the state and the clock exist, which receive needs; the thread starts last because
    // tick uses both.
    pair->setReceiver ([this] (const juce::MidiMessage& message) { receive (message); });
    clock->startThread (juce::Thread::Priority::high);
}

SimulatedDevice::~SimulatedDevice()
{
    pair->setReceiver (nullptr);
    clock->signalThreadShouldExit();
    clock->notify();
    clock.reset();
    // The port goes last, once the clock thread that sends through it has been joined.
    ports.removePort (pair);
}

juce::MidiDeviceInfo SimulatedDevice::port() const
{
    return pair->getOutputInfo();
}

void SimulatedDevice::setStyles (std::vector<StyleItem> styles)
{
    const std::lock_guard<std::mutex> guard (mutex);
    state->styles = std::move (styles);
}

void SimulatedDevice::setTempo (int bpm)
{
    const std::lock_guard<std::mutex> guard (mutex);
    // At least 1, because tick divides by the tempo. The beat already scheduled keeps its time;
    // the new tempo counts from the one after.
    state->tempo = juce::jmax (1, bpm);
}

void SimulatedDevice::setMeter (int numerator, int denominator)
{
    const std::lock_guard<std::mutex> guard (mutex);
    // At least one beat per bar. The denominator is only reported to the host; the beat length
    // comes from the tempo alone.
    state->numerator = juce::jmax (1, numerator);
    state->denominator = denominator;
}

void SimulatedDevice::setReportsMeter (bool withMeter)
{
    const std::lock_guard<std::mutex> guard (mutex);
    state->reportsMeter = withMeter;
}

void SimulatedDevice::setSectionBars (int bars)
{
    const std::lock_guard<std::mutex> guard (mutex);
    state->sectionBars = juce::jmax (1, bars);
}

void SimulatedDevice::setSection (SectionId section)
{
    const std::lock_guard<std::mutex> guard (mutex);
    // While playing, this neither announces the section nor restarts its bar count, unlike a
    // section command from the host.
    state->section = section;
}

void SimulatedDevice::setSdLines (std::vector<std::string> lines)
{
    const std::lock_guard<std::mutex> guard (mutex);
    state->sdLines = std::move (lines);
}

void SimulatedDevice::setRepeatSync (bool repeat)
{
    const std::lock_guard<std::mutex> guard (mutex);
    state->repeatSync = repeat;
}

void SimulatedDevice::sendMessage (const juce::MidiMessage& message)
{
    // Goes straight to the port and leaves the simulated state as it was.
    pair->send (message);
}

void SimulatedDevice::sendSysEx (const std::vector<std::uint8_t>& bytes)
{
    pair->send (juce::MidiMessage::createSysExMessage (bytes.data(), (int) bytes.size()));
}

void SimulatedDevice::sendReply (std::uint8_t command, const std::vector<std::uint8_t>& data)
{
    pair->send (sysExReply (command, data));
}

void SimulatedDevice::flood (const juce::MidiMessage& message, int count)
{
    for (int i = 0; i < count; ++i)
        pair->send (message);
}

std::vector<SimulatedDevice::Received> SimulatedDevice::received() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return state->received;
}

void SimulatedDevice::clearReceived()
{
    const std::lock_guard<std::mutex> guard (mutex);
    state->received.clear();
}

bool SimulatedDevice::waitForReceived (const std::function<bool (const std::vector<Received>&)>& condition, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (mutex);
    // The condition runs with the mutex held, so it must look only at the list it is given;
    // calling received() or a getter from inside it would deadlock.
    return receivedChanged.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return condition (state->received); });
}

// Each getter takes the lock by itself, so two calls in a row may see the state on either side of
// a beat or a command.
int SimulatedDevice::helloCount() const      { const std::lock_guard<std::mutex> g (mutex); return state->hellos; }
int SimulatedDevice::byeCount() const        { const std::lock_guard<std::mutex> g (mutex); return state->byes; }
bool SimulatedDevice::isPlaying() const      { const std::lock_guard<std::mutex> g (mutex); return state->playing; }
int SimulatedDevice::getTempo() const        { const std::lock_guard<std::mutex> g (mutex); return state->tempo; }
int SimulatedDevice::getStyleId() const      { const std::lock_guard<std::mutex> g (mutex); return state->styleId; }
SectionId SimulatedDevice::getSection() const { const std::lock_guard<std::mutex> g (mutex); return state->section; }
int SimulatedDevice::getChordRoot() const    { const std::lock_guard<std::mutex> g (mutex); return state->chordRoot; }
int SimulatedDevice::getChordType() const    { const std::lock_guard<std::mutex> g (mutex); return state->chordType; }
int SimulatedDevice::getSongSteps() const    { const std::lock_guard<std::mutex> g (mutex); return state->songSteps; }

// On the host's sender thread. Replies leave after the lock is released.
void SimulatedDevice::receive (const juce::MidiMessage& message)
{
    std::vector<juce::MidiMessage> replies;
    bool wakeClock = false;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Recorded and handled under one lock, so a test that finds a message in the list also
        // finds its effect on the state. Messages the device ignores are recorded too.
        state->received.push_back ({ juce::Time::getMillisecondCounterHiRes(), message });
        const bool wasPlaying = state->playing;

        if (message.isController())
            handleController (message.getControllerNumber(), message.getControllerValue(), replies);
        else if (message.isSysEx())
            handleSysEx (message.getSysExData(), message.getSysExDataSize(), replies);

        // Only a start from standstill wakes the clock, which may be in its 20 ms idle wait; the
        // first beat would otherwise come late.
        wakeClock = state->playing && ! wasPlaying;
    }
    receivedChanged.notify_all();
    sendAll (replies);
    if (wakeClock)
        clock->notify();
}

// The reply list is unnamed because no controller is answered.
void SimulatedDevice::handleController (int controller, int value, std::vector<juce::MidiMessage>&)
{
    auto& s = *state;
    switch (controller)
    {
        case protocol::ccSongStep:      s.songSteps += value == protocol::songStepPrevious ? -1 : 1; break;
        // Type and root of the next chord are only stored here; tick makes them the current chord
        // on the coming beat.
        case protocol::ccNextChordType: s.nextChordType = value; break;
        case protocol::ccNextChordRoot: s.nextChordRoot = value; break;
        case protocol::ccChordType:     s.chordTypeNow = value; break;
        case protocol::ccTempo:         s.tempo = value + protocol::tempoOffset; break;
        case protocol::ccChordRoot:
            s.chordRoot = value;
            // The root completes the chord: a type sent earlier takes effect only now. A reset
            // root leaves the previous type in place.
            if (value != protocol::chordResetRoot)
                s.chordType = s.chordTypeNow;
            break;
        case protocol::ccPlay:
            if (value == protocol::playStop)
            {
                // Stopping also forgets an armed section, so it cannot surface after the next
                // start.
                s.playing = false;
                s.hasArmed = false;
            }
            else
            {
                startPlaying();
            }
            break;
        default: break;
    }
}

// Called with the mutex held. A second start while playing changes nothing, so the beat position
// survives it.
void SimulatedDevice::startPlaying()
{
    auto& s = *state;
    if (s.playing)
        return;
    s.playing = true;
    s.bar = 0;
    s.beatInBar = 1;
    s.barInSection = 0;
    s.announceSection = true;
    // Due at once, so the clock's next pass plays bar 0, beat 1 without waiting.
    s.nextBeatMs = juce::Time::getMillisecondCounterHiRes();
}

void SimulatedDevice::handleSysEx (const std::uint8_t* data, int size, std::vector<juce::MidiMessage>& replies)
{
    if (size < protocol::minSysExLength || data[0] != protocol::manufacturerId)
        return;

    auto& s = *state;
    // Bytes that a short message leaves out read as 0.
    const auto byteAt = [&] (int index) { return index < size ? (int) data[index] : 0; };

    switch (data[1])
    {
        case protocol::cmdSession:
            if (byteAt (2) == protocol::sessionHello)
                ++s.hellos;
            else
                ++s.byes;
            break;

        case protocol::cmdStyleListRequest:
            for (const auto& style : s.styles)
            {
                // An id travels as two seven-bit halves: 300 becomes 2 and 44, and the select
                // command below joins them again as 2 * 128 + 44. Name characters are cut to seven
                // bits too, since SysEx data bytes must stay below 0x80.
                std::vector<std::uint8_t> item { sevenBits (style.id >> 7), sevenBits (style.id) };
                for (auto c : style.name)
                    item.push_back (sevenBits ((int) c));
                replies.push_back (sysExReply (protocol::cmdStyleItem, item));
            }
            // Sent for an empty list as well, so the host can tell that the listing is over.
            replies.push_back (sysExReply (protocol::cmdStyleListEnd, {}));
            break;

        case protocol::cmdStyleSelect:
            s.styleId = (byteAt (2) << 7) | byteAt (3);
            break;

        case protocol::cmdStateRequest:
        {
            // The tempo travels less its offset and is clamped to 0..127, so one outside that
            // range is reported as the nearest value that fits.
            std::vector<std::uint8_t> report { (std::uint8_t) (s.playing ? 1 : 0),
                                               sevenBits (s.section.kind), sevenBits (s.section.variation),
                                               (std::uint8_t) juce::jlimit (0, 127, s.tempo - protocol::tempoOffset),
                                               sevenBits (s.chordRoot), sevenBits (s.chordType) };
            if (s.reportsMeter)
            {
                report.push_back (sevenBits (s.numerator));
                report.push_back (sevenBits (s.denominator));
            }
            replies.push_back (sysExReply (protocol::cmdStateReport, report));
            break;
        }

        case protocol::cmdSection:
        {
            const SectionId target { byteAt (2), byteAt (3) };
            const auto mode = (std::uint8_t) byteAt (4);
            // While stopped there is no bar to wait for, so the mode does not matter and nothing
            // is announced until the start.
            if (mode == protocol::switchAtOnce || ! s.playing)
            {
                s.section = target;
                s.hasArmed = false;
                if (s.playing)
                {
                    replies.push_back (syncController (protocol::ccSection, target.kind * 8 + target.variation));
                    // Cuts the current bar short: with beat 3 of bar 5 due next, that beat becomes
                    // beat 1 of bar 6. If beat 1 is already due, tick has counted the bar and it
                    // must not be counted twice.
                    if (s.beatInBar != 1)
                    {
                        s.beatInBar = 1;
                        ++s.bar;
                    }
                    s.barInSection = 0;
                }
            }
            else
            {
                // A later command replaces a section that is still armed.
                s.hasArmed = true;
                s.armed = target;
                s.armedMode = mode;
            }
            break;
        }

        case protocol::cmdFillTarget:
            // Fill numbers beyond the table are ignored, which keeps the write inside the array.
            if (byteAt (2) < (int) s.fillTargets.size())
                s.fillTargets[(size_t) byteAt (2)] = byteAt (3);
            break;

        case protocol::cmdSdListRequest:
            // Lines go out as stored, without the seven-bit cut that style names get.
            for (const auto& line : s.sdLines)
                replies.push_back (sysExReply (protocol::cmdSdLine, std::vector<std::uint8_t> (line.begin(), line.end())));
            replies.push_back (sysExReply (protocol::cmdSdListEnd, {}));
            break;

        default:
            break;
    }
}

// One pass of the clock thread: waits for the next beat, then plays it.
void SimulatedDevice::tick()
{
    std::vector<juce::MidiMessage> messages;
    int bar = 0;
    int beat = 0;
    {
        std::unique_lock<std::mutex> guard (mutex);
        auto& s = *state;
        if (! s.playing)
        {
            // Unlocked before waiting, here and below, so that receive can get in. Each wait
            // returns to the run loop, which checks for exit and calls again with a fresh look at
            // the state.
            guard.unlock();
            clock->wait (20);
            return;
        }

        const double waitMs = s.nextBeatMs - juce::Time::getMillisecondCounterHiRes();
        // With 7.6 ms to go, this waits 7 ms and a later pass sleeps through the rest. A notify
        // may end the wait early, which only costs another pass.
        if (waitMs >= 1.0)
        {
            guard.unlock();
            clock->wait ((int) waitMs);
            return;
        }
        if (waitMs > 0.0)
        {
            guard.unlock();
            std::this_thread::sleep_for (std::chrono::microseconds ((int) (waitMs * 1000.0))); // finer than wait's 1 ms
            return;
        }

        const auto addSync = [&] (int controller, int value)
        {
            messages.push_back (syncController (controller, value));
            if (s.repeatSync)
                messages.push_back (syncController (controller, value));
        };

        if (s.beatInBar == 1)
        {
            bool switched = false;
            // Bar 0 is left out, so a section armed before the first beat does not displace the
            // one that play started with.
            if (s.hasArmed && s.armedMode == protocol::switchAtBarEnd && s.bar > 0)
            {
                s.section = s.armed;
                switched = true;
            }
            else if (s.barInSection >= s.sectionBars)
            {
                // Reached on the first beat after the section's last bar: with 4 bars per section,
                // barInSection is then 4. An armed section wins over the automatic follow-up, even
                // after an Ending.
                if (s.hasArmed)
                    s.section = s.armed;
                else if (s.section.kind == SectionKind::Intro)
                    s.section = { SectionKind::Main, 0 };
                else if (s.section.kind == SectionKind::Fill)
                    s.section = { SectionKind::Main, juce::jmax (0, s.fillTargets[(size_t) (s.section.variation & 7)]) };
                else if (s.section.kind == SectionKind::Ending)
                {
                    // The Ending is over: no bar or beat is sent, and onBeatSent is not called.
                    s.playing = false;
                    return;
                }
                // Also set when a Main simply repeats, so its section controller is sent again and
                // its bar count restarts.
                switched = true;
            }
            if (switched)
            {
                s.hasArmed = false;
                s.barInSection = 0;
            }
            // The order is section, bar, beat, so the host knows the section before the bar it
            // applies to. Kind 2 with variation 3 is sent as 2 * 8 + 3 = 19.
            if (switched || s.announceSection)
                addSync (protocol::ccSection, s.section.kind * 8 + s.section.variation);
            s.announceSection = false;
            addSync (protocol::ccBar, s.bar);
        }
        addSync (protocol::ccBeat, s.beatInBar);

        if (s.nextChordRoot >= 0)
        {
            s.chordRoot = s.nextChordRoot;
            s.chordType = s.nextChordType;
            // Used once; the stored type stays and serves a later root that comes without a type
            // of its own.
            s.nextChordRoot = -1;
        }

        // Taken before the position moves on, because the callback reports the beat just played.
        bar = s.bar;
        beat = s.beatInBar;
        // In a bar of 3 beats, beat 3 moves on to 4, which wraps to beat 1 of the next bar.
        if (++s.beatInBar > s.numerator)
        {
            s.beatInBar = 1;
            ++s.bar;
            ++s.barInSection;
        }
        // Counted from the time the beat was due, not from now, so lateness does not add up. At
        // 150 BPM the step is 400 ms.
        s.nextBeatMs += 60000.0 / s.tempo;
    }

    const double sentMs = juce::Time::getMillisecondCounterHiRes();
    sendAll (messages);
    // Called without the lock, so the callback may use the device's getters.
    if (onBeatSent)
        onBeatSent (bar, beat, sentMs);
}

// Runs on the host's sender thread for replies and on the clock thread for beats, so a reply can
// land between the messages of one beat.
void SimulatedDevice::sendAll (const std::vector<juce::MidiMessage>& messages)
{
    for (const auto& message : messages)
        pair->send (message);
}

} // namespace plexa::test
