#pragma once

#include "notation/files/RegularFile.h"

#include <cstddef>

namespace plexa
{

// Owns an open file descriptor and closes it once.
class PosixDescriptor
{
public:
    explicit PosixDescriptor (int fd) : fd (fd) {}
    ~PosixDescriptor();
    PosixDescriptor (const PosixDescriptor&) = delete;
    PosixDescriptor& operator= (const PosixDescriptor&) = delete;

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }

    // Closes now; false when the system reports an error (a delayed write
    // error may surface only here).
    bool close();

private:
    int fd;
};

// Reads the descriptor to its end, at most maxBytes bytes. It is made blocking
// first (files are opened non-blocking so that a FIFO cannot hold the open), so
// the reads wait without using the processor; a descriptor that still answers
// "try again" is unreadable. sizeHint is the expected size.
FileContent readToEnd (int fd, std::size_t maxBytes, std::size_t sizeHint);

} // namespace plexa
