#include "notation/files/CheckedWrite.h"

#if ! JUCE_WINDOWS

 #include "notation/files/PosixDescriptor.h"
 #include "notation/files/PosixWriteSteps.h"

 #include <cerrno>
 #include <fcntl.h>
 #include <memory>
 #include <optional>
 #include <random>
 #include <string>
 #include <sys/stat.h>
 #include <unistd.h>

namespace plexa
{
namespace
{
// As the kernel's own limit on links followed in one path.
constexpr int maxLinksFollowed = 40;
constexpr int temporaryNameAttempts = 100;

std::string folderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

std::optional<std::string> linkText (const std::string& link)
{
    std::string text (4096, '\0');
    const auto length = ::readlink (link.c_str(), text.data(), text.size());
    if (length <= 0 || (size_t) length >= text.size())
        return std::nullopt;
    text.resize ((size_t) length);
    return text;
}

// The path at the end of the chain of links that starts at path; itself when it
// is no link. A link's relative text counts from the link's own folder, joined
// without resolving ".." by hand, so that the system walks it as it would.
std::optional<std::string> endOfLinks (std::string path)
{
    for (int followed = 0; followed <= maxLinksFollowed; ++followed)
    {
        struct stat info;
        if (::lstat (path.c_str(), &info) != 0)
            return errno == ENOENT ? std::optional<std::string> (path) : std::nullopt;
        if (! S_ISLNK (info.st_mode))
            return path;

        const auto text = linkText (path);
        if (! text.has_value())
            return std::nullopt;
        path = text->front() == '/' ? *text : folderOf (path) + "/" + *text;
    }
    return std::nullopt;
}

struct Target
{
    std::string path;
    std::unique_ptr<PosixDescriptor> existing; // open for writing, and for reading where we may; none for a new file
    bool readable = false;
    struct stat info {};
};

std::unique_ptr<PosixDescriptor> openForWriting (const std::string& path, bool& readable)
{
    // Non-blocking, so that should the path have become a FIFO in between, the open cannot wait.
    constexpr int flags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    auto fd = std::make_unique<PosixDescriptor> (::open (path.c_str(), O_RDWR | flags));
    readable = fd->isOpen();
    if (! readable && errno == EACCES)
        fd = std::make_unique<PosixDescriptor> (::open (path.c_str(), O_WRONLY | flags));
    return fd;
}

// The target as it stands: nothing, or a regular file that we may write, open.
// Anything else is never opened (a FIFO would wait for a reader, a device act
// on the open); a read-only song stays as it is, although the folder would let
// us replace it.
std::optional<Target> writableTarget (const std::string& path)
{
    Target target { path, {}, false, {} };
    struct stat before;
    if (::lstat (path.c_str(), &before) != 0)
        return errno == ENOENT ? std::optional<Target> (std::move (target)) : std::nullopt;
    if (! S_ISREG (before.st_mode))
        return std::nullopt;

    target.existing = openForWriting (path, target.readable);
    // Checked again, should the path have been replaced in between.
    if (! target.existing->isOpen() || ::fstat (target.existing->get(), &target.info) != 0
        || ! S_ISREG (target.info.st_mode))
        return std::nullopt;
    return target;
}

std::string randomHex()
{
    std::random_device source;
    const auto value = std::uniform_int_distribution<std::uint32_t>() (source);
    return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 8).toStdString();
}

// Creates a new file of a short hidden name in the folder and gives its descriptor
// (-1 when none could be made) and its path.
int createTemporary (const std::string& folder, mode_t rights, std::string& path)
{
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
    {
        path = folder + "/.plexa-" + randomHex();
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, rights);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A temporary file beside the target, removed again unless moved over it. Its
// name stays short whatever the target's, far below the system's limit.
class TemporaryFileInFolder
{
public:
    TemporaryFileInFolder (const std::string& folder, mode_t rights)
        : descriptor (createTemporary (folder, rights, path)), created (descriptor.isOpen())
    {
    }

    ~TemporaryFileInFolder()
    {
        descriptor.close();
        if (created && ! moved)
            ::unlink (path.c_str());
    }

    TemporaryFileInFolder (const TemporaryFileInFolder&) = delete;
    TemporaryFileInFolder& operator= (const TemporaryFileInFolder&) = delete;

    bool isOpen() const { return descriptor.isOpen(); }
    int get() const { return descriptor.get(); }
    const std::string& getPath() const { return path; }

    // Closes the file, checking the close, and renames it over the target.
    bool moveOver (const std::string& target)
    {
        const bool closed = descriptor.close();
        moved = closed && ::rename (path.c_str(), target.c_str()) == 0;
        return moved;
    }

private:
    std::string path; // before the descriptor, whose creation sets it
    PosixDescriptor descriptor;
    const bool created;
    bool moved = false;
};

// A rename reaches the disk with its folder.
bool syncFolder (const std::string& folder)
{
    const PosixDescriptor fd (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder and say so: nothing is lost then.
    return fd.isOpen() && (::fsync (fd.get()) == 0 || errno == EINVAL);
}

bool writeNewFile (const std::string& path, const void* data, size_t size)
{
    TemporaryFileInFolder temp (folderOf (path), 0666);
    return temp.isOpen() && writeAll (temp.get(), static_cast<const char*> (data), size)
           && syncedWithSize (temp.get(), size) && temp.moveOver (path) && syncFolder (folderOf (path));
}

enum class Replaced
{
    done,
    failed,     // the song is as it was
    cannotCarry // a new file could not stand in for the song
};

// A new file renamed over the song, when it can carry everything the song has:
// it is the song's only name, and the new file gets its owner, group, rights,
// access list and attributes. A folder we may not write leaves no new file either.
Replaced replaceByRenaming (const Target& target, const void* data, size_t size)
{
    if (target.info.st_nlink != 1)
        return Replaced::cannotCarry;
    // Private until it has the song's own rights, which come after the bytes:
    // a write clears set-id bits.
    TemporaryFileInFolder temp (folderOf (target.path), 0600);
    if (! temp.isOpen())
        return Replaced::cannotCarry;
    if (! writeAll (temp.get(), static_cast<const char*> (data), size))
        return Replaced::failed;
    if (! carryFileTraits (target.existing->get(), target.path, temp.get(), temp.getPath(), target.info))
        return Replaced::cannotCarry;
    if (! syncedWithSize (temp.get(), size) || ! temp.moveOver (target.path))
        return Replaced::failed;
    return syncFolder (folderOf (target.path)) ? Replaced::done : Replaced::failed;
}
} // namespace

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}

bool syncedWithSize (int fd, size_t size)
{
    struct stat info;
    return ::fsync (fd) == 0 && ::fstat (fd, &info) == 0 && info.st_size == (off_t) size;
}

bool writeFileChecked (const juce::File& file, const void* data, size_t size)
{
    const auto path = endOfLinks (file.getFullPathName().toStdString());
    if (! path.has_value())
        return false;
    const auto target = writableTarget (*path);
    if (! target.has_value())
        return false;
    if (target->existing == nullptr)
        return writeNewFile (*path, data, size);

    switch (replaceByRenaming (*target, data, size))
    {
        case Replaced::done: return true;
        case Replaced::failed: return false;
        case Replaced::cannotCarry: break;
    }
    // Written into the song itself, which needs its old bytes to put back.
    return target->readable && rewriteInPlace (target->existing->get(), data, size);
}

} // namespace plexa

#endif
