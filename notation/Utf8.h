#pragma once

#include <juce_core/juce_core.h>

namespace plexa
{

// A UTF-8 literal as a String; a plain const char* would be read as Latin-1.
inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

} // namespace plexa
