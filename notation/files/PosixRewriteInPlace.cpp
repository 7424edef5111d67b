#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS

 #include "notation/files/PosixDescriptor.h"
 #include "notation/files/PosixWriteSteps.h"

 #include <cerrno>
 #include <unistd.h>

namespace plexa
{
namespace
{
// The old bytes are held in memory while the new ones go in: far above any
// song, and a file this large is no song to write over.
constexpr std::size_t largestFileRewritten = 256 * 1024 * 1024;

// Errors after which the system has written nothing of the piece.
bool wroteNothing (int error)
{
    return error == EFBIG || error == ENOSPC || error == EDQUOT || error == EINTR || error == EAGAIN;
}

// Writes the bytes at offset 0. touched grows to the end of every range the
// writes may have changed, also when one fails.
bool writeFromStart (int fd, const char* data, std::size_t size, std::size_t& touched)
{
    std::size_t done = 0;
    while (done < size)
    {
        const auto written = ::pwrite (fd, data + done, size - done, (off_t) done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written < 0 && ! wroteNothing (errno))
                touched = juce::jmax (touched, size);
            return false;
        }
        done += (std::size_t) written;
        touched = juce::jmax (touched, done);
    }
    return true;
}

// Puts the old bytes back where the new ones may have gone, and the old length.
void putBack (int fd, const juce::MemoryBlock& old, std::size_t touched)
{
    std::size_t ignored = 0;
    writeFromStart (fd, static_cast<const char*> (old.getData()), juce::jmin (touched, old.getSize()), ignored);
    (void) ::ftruncate (fd, (off_t) old.getSize());
    (void) ::fsync (fd);
}
} // namespace

bool rewriteInPlace (int fd, const void* data, std::size_t size)
{
    struct stat info;
    if (::fstat (fd, &info) != 0 || (juce::uint64) info.st_size > largestFileRewritten)
        return false;
    const auto old = readToEnd (fd, largestFileRewritten, (std::size_t) info.st_size);
    if (old.outcome != FileContent::Outcome::read)
        return false;

    // Until the new bytes are on the disk, the old ones past them stay too.
    std::size_t touched = 0;
    const bool written = writeFromStart (fd, static_cast<const char*> (data), size, touched) && ::fsync (fd) == 0;
    if (written && size < old.bytes.getSize())
        touched = old.bytes.getSize(); // the cut takes the old tail with it
    if (written && ::ftruncate (fd, (off_t) size) == 0 && syncedWithSize (fd, size))
        return true;

    putBack (fd, old.bytes, touched);
    return false;
}

} // namespace plexa

#endif
