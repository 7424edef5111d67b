#include "notation/files/CheckedWrite.h"

#if JUCE_WINDOWS

namespace plexa
{

namespace
{
bool writeAll (const juce::File& file, const void* data, size_t size)
{
    juce::FileOutputStream out (file);
    if (out.failedToOpen() || ! out.getStatus().wasOk())
        return false;

    // A fresh temporary file is empty, but the stream appends: start at 0 all the same.
    if (! out.setPosition (0) || ! out.truncate().wasOk())
        return false;

    if (size > 0 && ! out.write (data, size))
        return false;
    if (! out.getStatus().wasOk())
        return false;

    // Small writes only reach the disk here; an error in the destructor would be lost.
    out.flush();
    return out.getStatus().wasOk() && out.getPosition() == (juce::int64) size;
}

// Whether the system lets us open the existing target for writing: a read-only
// song stays as it is, although the folder would let us replace it.
bool existingFileIsWritable (const juce::File& file)
{
    const juce::FileOutputStream probe (file);
    return probe.openedOk();
}
} // namespace

bool writeFileChecked (const juce::File& target, const void* data, size_t size)
{
    if (target.isDirectory() || (target.existsAsFile() && ! existingFileIsWritable (target)))
        return false;

    const juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    if (! writeAll (temp.getFile(), data, size))
        return false;

    if (temp.getFile().getSize() != (juce::int64) size)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

} // namespace plexa

#endif
