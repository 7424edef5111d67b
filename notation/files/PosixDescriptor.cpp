#include "notation/files/PosixDescriptor.h"

#if ! JUCE_WINDOWS

 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>

namespace plexa
{
namespace
{
constexpr std::size_t firstBufferBytes = 64 * 1024;

bool makeBlocking (int fd)
{
    const int flags = ::fcntl (fd, F_GETFL);
    return flags >= 0 && ((flags & O_NONBLOCK) == 0 || ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) == 0);
}

// Up to capacity bytes; fewer only at the end of the file. -1 on an error. The
// descriptor blocks, so each read waits for its bytes without using the processor:
// "try again" from it is a file system's fault and ends the read, since waiting
// for readiness is no help (poll answers at once for a regular file).
juce::int64 readUpTo (int fd, char* buffer, std::size_t capacity)
{
    std::size_t done = 0;
    while (done < capacity)
    {
        const auto got = ::read (fd, buffer + done, capacity - done);
        if (got == 0)
            break;
        if (got > 0)
            done += (std::size_t) got;
        else if (errno != EINTR)
            return -1;
    }
    return (juce::int64) done;
}
} // namespace

PosixDescriptor::~PosixDescriptor()
{
    close();
}

bool PosixDescriptor::close()
{
    if (fd < 0)
        return true;
    const int result = ::close (fd);
    fd = -1;
    // Linux closes the descriptor even when close is interrupted.
    return result == 0 || errno == EINTR;
}

FileContent readToEnd (int fd, std::size_t maxBytes, std::size_t sizeHint)
{
    if (! makeBlocking (fd))
        return {};

    // One byte more than allowed tells a file that is too long from one that just fits.
    const std::size_t cap = maxBytes + 1;
    FileContent content;
    auto& block = content.bytes;
    std::size_t used = 0;
    std::size_t capacity = juce::jmin (cap, juce::jmax (sizeHint + 1, firstBufferBytes));
    block.setSize (capacity);

    for (;;)
    {
        const auto got = readUpTo (fd, static_cast<char*> (block.getData()) + used, capacity - used);
        if (got < 0)
            return {};
        used += (std::size_t) got;
        if (used > maxBytes)
            return { FileContent::Outcome::tooLarge, {} };
        if (used < capacity)
            break;
        capacity = juce::jmin (cap, capacity * 2);
        block.setSize (capacity);
    }
    block.setSize (used);
    content.outcome = FileContent::Outcome::read;
    return content;
}

} // namespace plexa

#endif
