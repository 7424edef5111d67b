// Preloaded into a child run of the tests, this stands in for a file system that
// misbehaves on the regular files whose path holds PLEXA_SHIM_PATH_PART:
//   PLEXA_SHIM=eagain-reads   every read answers "try again" (as some FUSE mounts do)
//   PLEXA_SHIM=short-writes   every write keeps half its bytes and reports them all
// plexa_shim_calls() counts the calls it answered so.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Raised before the real call is made, so a shortened write that then fails still counts; a call
// passed through unchanged does not.
static long answered = 0;

long plexa_shim_calls (void)
{
    return answered;
}

// Looks the mode up on every call; with PLEXA_SHIM unset no mode matches and every call goes
// through unchanged.
static int isMode (const char* mode)
{
    const char* value = getenv ("PLEXA_SHIM");
    return value != NULL && strcmp (value, mode) == 0;
}

// The path comes from the descriptor's link in /proc, since read and write are given only a
// number. The match is by substring: a part "/tmp/a" also takes in "/tmp/ab/x". When a lookup
// fails the answer is 0, which leaves the call alone.
static int isShimmedFile (int fd)
{
    const char* part = getenv ("PLEXA_SHIM_PATH_PART");
    struct stat info;
    // An empty part must be turned away here, because strstr finds an empty string in every path.
    if (part == NULL || *part == 0 || fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return 0;
    char link[64], path[4096];
    snprintf (link, sizeof (link), "/proc/self/fd/%d", fd);
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    const ssize_t length = readlink (link, path, sizeof (path) - 1);
    if (length <= 0)
        return 0;
    path[length] = 0;
    return strstr (path, part) != NULL;
}

ssize_t read (int fd, void* buffer, size_t size)
{
    static ssize_t (*real) (int, void*, size_t) = NULL;
    // RTLD_NEXT finds the definition after this library's own; a plain call to read here would
    // recurse.
    if (real == NULL)
        real = (ssize_t (*) (int, void*, size_t)) dlsym (RTLD_NEXT, "read");
    if (isMode ("eagain-reads") && isShimmedFile (fd))
    {
        ++answered;
        errno = EAGAIN;
        return -1;
    }
    return real (fd, buffer, size);
}

// Rounds down: 3001 bytes keep 1500, and a single byte keeps none.
static size_t keptOf (size_t size)
{
    return size / 2;
}

ssize_t write (int fd, const void* buffer, size_t size)
{
    static ssize_t (*real) (int, const void*, size_t) = NULL;
    if (real == NULL)
        real = (ssize_t (*) (int, const void*, size_t)) dlsym (RTLD_NEXT, "write");
    if (isMode ("short-writes") && size > 0 && isShimmedFile (fd))
    {
        ++answered;
        const ssize_t kept = real (fd, buffer, keptOf (size));
        // A real failure keeps its result and errno; otherwise 3000 bytes asked for are reported
        // as 3000 with at most 1500 written.
        return kept < 0 ? kept : (ssize_t) size;
    }
    return real (fd, buffer, size);
}

static ssize_t shortPwrite (ssize_t (*real) (int, const void*, size_t, off_t), int fd, const void* buffer,
                            size_t size, off_t offset)
{
    if (isMode ("short-writes") && size > 0 && isShimmedFile (fd))
    {
        ++answered;
        // The offset stays as given, so a caller that advances by the reported size leaves a gap
        // after each kept half.
        const ssize_t kept = real (fd, buffer, keptOf (size), offset);
        return kept < 0 ? kept : (ssize_t) size;
    }
    return real (fd, buffer, size, offset);
}

ssize_t pwrite (int fd, const void* buffer, size_t size, off_t offset)
{
    static ssize_t (*real) (int, const void*, size_t, off_t) = NULL;
    if (real == NULL)
        real = (ssize_t (*) (int, const void*, size_t, off_t)) dlsym (RTLD_NEXT, "pwrite");
    return shortPwrite (real, fd, buffer, size, offset);
}

// On glibc, programs built with 64-bit file offsets call this name, so catching pwrite alone would
// miss them.
ssize_t pwrite64 (int fd, const void* buffer, size_t size, off_t offset)
{
    static ssize_t (*real) (int, const void*, size_t, off_t) = NULL;
    if (real == NULL)
        real = (ssize_t (*) (int, const void*, size_t, off_t)) dlsym (RTLD_NEXT, "pwrite64");
    return shortPwrite (real, fd, buffer, size, offset);
}
