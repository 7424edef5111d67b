#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace plexa::test
{

// A thread that opens a FIFO for one direction and waits in that open until
// someone opens the other end. Whether it still waits shows whether the code
// under test opened the FIFO. Gone, it opens the other end itself to let the
// thread go.
class FifoPartner
{
public:
    FifoPartner (const juce::File& fifo, int direction)
        : path (fifo.getFullPathName().toStdString()), direction (direction), thread ([this] { waitInOpen(); })
    {
        // Only a thread that is inside its open tells anything.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! isInOpen() && ! opened && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    ~FifoPartner()
    {
        const int other = ::open (path.c_str(), (direction == O_RDONLY ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
        thread.join();
        if (other >= 0)
            ::close (other);
    }

    FifoPartner (const FifoPartner&) = delete;
    FifoPartner& operator= (const FifoPartner&) = delete;

    // Whether the thread still waits after a second: nobody opened the FIFO.
    bool stillWaits() const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (1);
        while (! opened && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        return ! opened;
    }

private:
    void waitInOpen()
    {
        tid = (pid_t) ::syscall (SYS_gettid);
        const int fd = ::open (path.c_str(), direction);
        opened = true;
        if (fd >= 0)
            ::close (fd);
    }

    // The thread's system call at the moment, as the kernel shows it: openat's number first.
    bool isInOpen() const
    {
        if (tid == 0)
            return false;
        const auto call = juce::File ("/proc/self/task/" + juce::String (tid.load()) + "/syscall").loadFileAsString();
        return call.getIntValue() == SYS_openat;
    }

    const std::string path;
    const int direction;
    std::atomic<pid_t> tid { 0 };
    std::atomic<bool> opened { false };
    std::thread thread;
};

} // namespace plexa::test
