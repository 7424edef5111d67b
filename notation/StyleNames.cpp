/*
 * Reduces a style name to a plain key for comparing; one without ASCII letters or digits becomes
 * empty.
 */
#include "notation/StyleNames.h"

namespace plexa
{

juce::String normalisedStyleName (const juce::String& name)
{
    // Whatever follows the extension goes too: "Pop.zvk.bak" gives "pop".
    const auto extension = name.lastIndexOfIgnoreCase (".zvk");
    const auto stem = extension < 0 ? name : name.substring (0, extension);

    juce::String result;
    for (auto p = stem.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= 'A' && c <= 'Z')
            result += (juce::juce_wchar) (c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            result += c;
    }
    return result;
}

} // namespace plexa
