#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS

 #include "notation/files/PosixWriteSteps.h"

 #include <acl/libacl.h>
 #include <attr/libattr.h>
 #include <unistd.h>

namespace plexa
{
namespace
{
constexpr mode_t rightsBits = 07777;

bool sameOwnerAndGroup (const struct stat& a, const struct stat& b)
{
    return a.st_uid == b.st_uid && a.st_gid == b.st_gid;
}

// Only what needs changing is asked for: an owner who is not root may still
// choose any group of their own, though not another owner.
bool takeOwnerAndGroup (int fd, const struct stat& existing)
{
    struct stat own;
    if (::fstat (fd, &own) != 0)
        return false;
    if (sameOwnerAndGroup (own, existing))
        return true;
    const uid_t owner = own.st_uid == existing.st_uid ? (uid_t) -1 : existing.st_uid;
    const gid_t group = own.st_gid == existing.st_gid ? (gid_t) -1 : existing.st_gid;
    return ::fchown (fd, owner, group) == 0;
}
} // namespace

bool carryFileTraits (int existingFd, const std::string& existingPath, int newFd, const std::string& newPath,
                      const struct stat& existing)
{
    if (! takeOwnerAndGroup (newFd, existing))
        return false;
    // The access list with its mask; without a list, the rights.
    if (perm_copy_fd (existingPath.c_str(), existingFd, newPath.c_str(), newFd, nullptr) != 0)
        return false;
    // Every attribute but the access lists, which are copied above.
    if (attr_copy_fd (existingPath.c_str(), existingFd, newPath.c_str(), newFd, nullptr, nullptr) != 0)
        return false;
    // The set-id bits, which the list's copy leaves out. The group bits equal the
    // list's mask, so the list stays as copied.
    if (::fchmod (newFd, existing.st_mode & rightsBits) != 0)
        return false;

    // The system may quietly drop a set-group-id bit: only what was kept counts.
    struct stat result;
    return ::fstat (newFd, &result) == 0 && sameOwnerAndGroup (result, existing)
           && (result.st_mode & rightsBits) == (existing.st_mode & rightsBits);
}

} // namespace plexa

#endif
