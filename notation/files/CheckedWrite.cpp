/*
 * Passes the text's own UTF-8 buffer and byte count to the raw-bytes overload.
 */
#include "notation/files/CheckedWrite.h"

namespace plexa
{

bool writeFileChecked (const juce::File& target, const juce::String& text)
{
    return writeFileChecked (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace plexa
