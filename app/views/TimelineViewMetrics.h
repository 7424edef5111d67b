#pragma once

// The timeline's measurements and fonts, shared by the source files of TimelineView.

#include "app/views/TimelineView.h"
#include "notation/Utf8.h"

namespace plexa
{

namespace timelineMetrics
{
constexpr int rowLeft = 8;
constexpr int firstRowTop = 8;
constexpr int headerHeight = 26;
constexpr int gridOffset = 30;  // header top to the top of the bar grid
constexpr int rowOverhead = 40; // header and spacing of a row besides its lines
constexpr int linePitch = 50;
constexpr int cellHeight = 34;
constexpr int numberBand = 10; // bar-number strip above a bar's cells
constexpr int barGap = 6;
constexpr int panelHeight = 44;

inline int ceilDiv (int a, int b)
{
    return (a + b - 1) / b;
}
} // namespace timelineMetrics

// Fonts and texts made once for the view's life, never per paint, row or cell.
struct TimelineView::PaintKit
{
    juce::Font name { 13.0f, juce::Font::bold };
    juce::Font length { 11.0f, juce::Font::plain };
    juce::Font button { 12.0f, juce::Font::bold };
    juce::Font barNumber { 9.0f, juce::Font::bold };
    juce::Font chord { 11.5f, juce::Font::bold };
    juce::Font empty { 11.5f, juce::Font::plain };
    juce::String loopMark = utf8 ("↻");
    juce::String up = utf8 ("▲");
    juce::String down = utf8 ("▼");
    juce::String barsWord = utf8 (" ölçü, ");
    juce::String dot = juce::String::charToString ((juce::juce_wchar) 0x00B7);
};

} // namespace plexa
