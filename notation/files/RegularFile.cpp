#include "notation/files/RegularFile.h"

#include "notation/files/PosixDescriptor.h"

#include <limits>
#include <sys/stat.h>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
#endif

namespace plexa
{
namespace
{
#if ! JUCE_WINDOWS
bool isRegularFile (const struct stat& info)
{
    return S_ISREG (info.st_mode);
}
#endif

FileContent tooLarge()
{
    return { FileContent::Outcome::tooLarge, {} };
}
} // namespace

FileContent readRegularFile (const juce::File& file, std::size_t maxBytes)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return {};
    maxBytes = juce::jmin (maxBytes, std::numeric_limits<std::size_t>::max() - 1);

#if JUCE_WINDOWS
    struct _stat64 info;
    if (_wstat64 (path.toWideCharPointer(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG)
        return {};
    if ((juce::uint64) info.st_size > maxBytes)
        return tooLarge();
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    FileContent content;
    in.readIntoMemoryBlock (content.bytes, (ssize_t) (maxBytes + 1));
    if (content.bytes.getSize() > maxBytes)
        return tooLarge();
    content.outcome = FileContent::Outcome::read;
    return content;
#else
    // Looked at before opening: opening a device may act on it, and opening a FIFO waits for a writer.
    struct stat before;
    if (::stat (path.toRawUTF8(), &before) != 0 || ! isRegularFile (before))
        return {};

    // Non-blocking and checked again, should the path have been replaced in between.
    const PosixDescriptor fd (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened;
    if (! fd.isOpen() || ::fstat (fd.get(), &opened) != 0 || ! isRegularFile (opened))
        return {};
    if ((juce::uint64) opened.st_size > maxBytes)
        return tooLarge();

    return readToEnd (fd.get(), maxBytes, (std::size_t) opened.st_size);
#endif
}

bool isRegularFileItself (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.existsAsFile() && ! file.isSymbolicLink();
#else
    struct stat info;
    return file.getFullPathName().isNotEmpty() && ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0
           && isRegularFile (info);
#endif
}

juce::String decodedFileText (juce::MemoryBlock bytes)
{
    // The decoder takes an int size.
    const auto size = bytes.getSize();
    if (size == 0 || size >= (std::size_t) std::numeric_limits<int>::max())
        return {};
    // The framework's decoder looks one byte past the end of what it is given.
    bytes.append ("\0", 1);
    return juce::String::createStringFromData (bytes.getData(), (int) size);
}

juce::String readRegularFileText (const juce::File& file, std::size_t maxBytes)
{
    auto content = readRegularFile (file, juce::jmin (maxBytes, (std::size_t) std::numeric_limits<int>::max() - 1));
    return content.outcome == FileContent::Outcome::read ? decodedFileText (std::move (content.bytes)) : juce::String();
}

} // namespace plexa
