#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>

// The steps of a checked write on a POSIX system, used by writeFileChecked.
namespace plexa
{

// Gives the new file what the existing one has: owner, group, the access list,
// the extended attributes and the rights, set-id bits included. The owner goes
// first, since changing it clears set-id bits. False when any of these could
// not be given (we may not make another user the owner, nor choose a group we
// are not in, or the file system refuses a list or an attribute): then the new
// file cannot stand in for the existing one. Called once the new file holds its
// bytes: a write by anyone but root clears set-id bits.
bool carryFileTraits (int existingFd, const std::string& existingPath, int newFd, const std::string& newPath,
                      const struct stat& existing);

// Writes exactly these bytes into the open file itself, which keeps its inode,
// its names and everything else about it. Its old bytes are kept in memory until
// the new ones are written and synced; when any step fails they are put back
// and the result is false. A file longer than the bytes kept in memory for it is
// not touched.
bool rewriteInPlace (int fd, const void* data, std::size_t size);

// Every byte written, in pieces as the system takes them; false on an error.
bool writeAll (int fd, const char* data, std::size_t size);

// Whether the file reached the disk holding exactly size bytes.
bool syncedWithSize (int fd, std::size_t size);

} // namespace plexa
