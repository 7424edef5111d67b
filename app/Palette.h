#pragma once

#include <juce_graphics/juce_graphics.h>

// The program's one set of colours. Translucent shades are derived where they
// are used (withAlpha); these are the opaque originals.
namespace palette
{
inline const juce::Colour bg        { 0xff0f172a };
inline const juce::Colour panel     { 0xff1e293b };
inline const juce::Colour panelHi   { 0xff273449 };
inline const juce::Colour border    { 0xff334155 };
inline const juce::Colour text      { 0xffe2e8f0 };
inline const juce::Colour textDim   { 0xff94a3b8 };
inline const juce::Colour textMuted { 0xff64748b };
inline const juce::Colour cyan      { 0xff00f2fe };
inline const juce::Colour green     { 0xff22c55e };
inline const juce::Colour orange    { 0xfff59e0b };
inline const juce::Colour red       { 0xffef4444 };
inline const juce::Colour purple    { 0xffce93d8 };
inline const juce::Colour blue      { 0xff60a5fa };
} // namespace palette
