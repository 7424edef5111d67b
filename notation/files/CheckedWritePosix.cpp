#include "notation/files/CheckedWrite.h"

#if ! JUCE_WINDOWS

 #include "notation/files/PosixDescriptor.h"

 #include <cerrno>
 #include <fcntl.h>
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
constexpr mode_t rightsBits = 07777;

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

struct ExistingTarget
{
    bool exists = false;
    struct stat info {};
};

// The target as it stands: nothing, or a regular file that we may write. Anything
// else is never opened (a FIFO would wait for a reader, a device act on the open).
std::optional<ExistingTarget> replaceableTarget (const std::string& path)
{
    ExistingTarget target;
    struct stat before;
    if (::lstat (path.c_str(), &before) != 0)
        return errno == ENOENT ? std::optional<ExistingTarget> (target) : std::nullopt;
    if (! S_ISREG (before.st_mode))
        return std::nullopt;

    // Opened only to ask whether we may write it: a read-only song stays as it
    // is, although the folder would let us replace it. Non-blocking and checked
    // again, should the path have been replaced in between.
    const PosixDescriptor probe (::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (! probe.isOpen() || ::fstat (probe.get(), &target.info) != 0 || ! S_ISREG (target.info.st_mode))
        return std::nullopt;
    target.exists = true;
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

bool holdsExactly (int fd, size_t size)
{
    struct stat info;
    return ::fsync (fd) == 0 && ::fstat (fd, &info) == 0 && info.st_size == (off_t) size;
}

// The owner where the system lets us give it (as root), then the rights: the
// owner's change would clear set-id bits.
bool takeOverRights (int fd, const struct stat& existing)
{
    struct stat own;
    if (::fstat (fd, &own) == 0 && (own.st_uid != existing.st_uid || own.st_gid != existing.st_gid))
        (void) ::fchown (fd, existing.st_uid, existing.st_gid);
    return ::fchmod (fd, existing.st_mode & rightsBits) == 0;
}
} // namespace

bool writeFileChecked (const juce::File& target, const void* data, size_t size)
{
    const auto path = endOfLinks (target.getFullPathName().toStdString());
    if (! path.has_value())
        return false;
    const auto existing = replaceableTarget (*path);
    if (! existing.has_value())
        return false;

    // An existing song stays private until it has its own rights; a new one gets the usual ones.
    TemporaryFileInFolder temp (folderOf (*path), existing->exists ? 0600 : 0666);
    if (! temp.isOpen())
        return false;
    if (existing->exists && ! takeOverRights (temp.get(), existing->info))
        return false;
    if (! writeAll (temp.get(), static_cast<const char*> (data), size) || ! holdsExactly (temp.get(), size))
        return false;
    return temp.moveOver (*path);
}

} // namespace plexa

#endif
