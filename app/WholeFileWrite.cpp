#include "app/WholeFileWrite.h"

namespace plexa
{

bool writeWholeFile (const juce::File& target, const juce::String& utf8Text)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk())
            return false;
        // The stream buffers small writes, so a failure may show only at the flush.
        const bool written = stream.write (utf8Text.toRawUTF8(), utf8Text.getNumBytesAsUTF8());
        stream.flush();
        if (! written || stream.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace plexa
