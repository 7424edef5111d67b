#include "notation/RegularFile.h"

#include <limits>
#include <sys/stat.h>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace plexa
{
namespace
{
constexpr std::size_t firstBufferBytes = 64 * 1024;

#if ! JUCE_WINDOWS
bool isRegularFile (const struct stat& info)
{
    return S_ISREG (info.st_mode);
}

class Descriptor
{
public:
    explicit Descriptor (int fd) : fd (fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const { return fd; }

private:
    int fd;
};

// Up to capacity bytes; fewer only at the end of the file. -1 on an error.
juce::int64 readUpTo (int fd, char* buffer, std::size_t capacity)
{
    std::size_t done = 0;
    while (done < capacity)
    {
        const auto got = ::read (fd, buffer + done, capacity - done);
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += (std::size_t) got;
    }
    return (juce::int64) done;
}

std::optional<juce::MemoryBlock> readOpenFile (int fd, std::size_t maxBytes, std::size_t sizeHint)
{
    // One byte more than allowed tells a file that is too long from one that just fits.
    const std::size_t cap = maxBytes + 1;
    juce::MemoryBlock block;
    std::size_t used = 0;
    std::size_t capacity = juce::jmin (cap, juce::jmax (sizeHint + 1, firstBufferBytes));
    block.setSize (capacity);

    for (;;)
    {
        const auto got = readUpTo (fd, static_cast<char*> (block.getData()) + used, capacity - used);
        if (got < 0)
            return std::nullopt;
        used += (std::size_t) got;
        if (used > maxBytes)
            return std::nullopt;
        if (used < capacity)
            break;
        capacity = juce::jmin (cap, capacity * 2);
        block.setSize (capacity);
    }
    block.setSize (used);
    return block;
}
#endif
} // namespace

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::size_t maxBytes)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return std::nullopt;
    maxBytes = juce::jmin (maxBytes, std::numeric_limits<std::size_t>::max() - 1);

#if JUCE_WINDOWS
    struct _stat64 info;
    if (_wstat64 (path.toWideCharPointer(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG
        || (juce::uint64) info.st_size > maxBytes)
        return std::nullopt;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    juce::MemoryBlock block;
    in.readIntoMemoryBlock (block, (ssize_t) (maxBytes + 1));
    if (block.getSize() > maxBytes)
        return std::nullopt;
    return block;
#else
    // Looked at before opening: opening a device may act on it, and opening a FIFO waits for a writer.
    struct stat before;
    if (::stat (path.toRawUTF8(), &before) != 0 || ! isRegularFile (before))
        return std::nullopt;

    // Non-blocking and checked again, should the path have been replaced in between.
    const Descriptor fd (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened;
    if (fd.get() < 0 || ::fstat (fd.get(), &opened) != 0 || ! isRegularFile (opened))
        return std::nullopt;
    if ((juce::uint64) opened.st_size > maxBytes)
        return std::nullopt;

    return readOpenFile (fd.get(), maxBytes, (std::size_t) opened.st_size);
#endif
}

juce::String readRegularFileText (const juce::File& file, std::size_t maxBytes)
{
    // The decoder takes an int size.
    auto block = readRegularFile (file, juce::jmin (maxBytes, (std::size_t) std::numeric_limits<int>::max() - 1));
    if (! block.has_value() || block->getSize() == 0)
        return {};
    const auto size = block->getSize();
    // The framework's decoder looks one byte past the end of what it is given.
    block->append ("\0", 1);
    return juce::String::createStringFromData (block->getData(), (int) size);
}

} // namespace plexa
