#include "app/views/QueueView.h"

#include "app/Palette.h"
#include "tracing/ActivityScope.h"

namespace plexa
{

namespace
{
constexpr int margin = 4;
constexpr int rowStep = 28;
constexpr int chipHeight = 24;
constexpr int chipGap = 4;
constexpr int headingHeight = 18;
constexpr int headingStep = 20;
constexpr int dragThreshold = 5;

struct ChipColours
{
    juce::Colour button, text;
};

ChipColours chipColours (bool selected, int index, int current)
{
    if (selected)
        return { palette::orange.withAlpha (0.35f), palette::orange };
    if (index < current)
        return { palette::bg, palette::textMuted };
    if (index == current)
        return { palette::purple.withAlpha (0.35f), palette::purple };
    return { palette::panelHi, palette::cyan };
}
} // namespace

QueueView::Chip::Chip (const juce::String& caption, int chipIndex)
    : juce::TextButton (caption), index (chipIndex)
{
}

void QueueView::Chip::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        juce::TextButton::mouseDown (e);
        return;
    }

    // A right press plays the chord and never reaches the button, so it does not click.
    auto* view = findParentComponentOfClass<QueueView>();
    if (view == nullptr || index < 0 || index >= (int) view->items.size() || ! view->onRightClick)
        return;

    const auto chord = view->items[(size_t) index];
    view->onRightClick (chord);
}

void QueueView::Chip::mouseDrag (const juce::MouseEvent& e)
{
    // The movement is not passed on: a chip that is dragged must not look pressed as a button.
    if (dragging || e.getDistanceFromDragStart() <= dragThreshold)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;

    dragging = true;
    const auto snapshot = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    container->startDragging (index, this, juce::ScaledImage (snapshot, 1.0), false);
}

void QueueView::Chip::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        // The release of a drag is not a click.
        dragging = false;
        setState (juce::Button::buttonNormal);
        return;
    }

    juce::TextButton::mouseUp (e);
}

//==============================================================================
QueueView::~QueueView()
{
    // Detached from the last child first: each chip leaving the parent on its own
    // would search the child list, which is slow for a long queue.
    removeAllChildren();
}

const juce::String& QueueView::chipTooltip()
{
    static const auto tooltip = juce::String::fromUTF8 ("Tık: sırayı buraya taşı · Shift/Ctrl+tık: seç · "
                                                        "Sağ tık: cihazda çal · Sürükle: ızgaraya bırak");
    return tooltip;
}

int QueueView::chipWidth (const juce::String& caption)
{
    return juce::jmax (40, juce::Font (12.0f, juce::Font::bold).getStringWidth (caption) + 18);
}

void QueueView::rebuild()
{
    const ActivityScope scope (messageActivity, "rebuild");

    // Nothing may touch a chip after this point: the one whose click started the
    // rebuild is among those destroyed.
    removeAllChildren();
    children.clear();

    const juce::String* lastHeading = nullptr;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& chord = items[i];
        if (lastHeading == nullptr || chord.heading != *lastHeading)
        {
            auto label = std::make_unique<juce::Label> (juce::String(), chord.heading);
            label->setColour (juce::Label::textColourId, palette::textMuted);
            children.push_back (std::move (label));
            lastHeading = &chord.heading;
        }

        const int index = (int) i;
        auto chip = std::make_unique<Chip> (chord.name, index);
        chip->setTooltip (chipTooltip());
        const auto colours = chipColours (selection.count (index) > 0, index, current);
        chip->setColour (juce::TextButton::buttonColourId, colours.button);
        chip->setColour (juce::TextButton::textColourOffId, colours.text);
        chip->onClick = [this, index] { chipClicked (index, juce::ModifierKeys::currentModifiers); };
        children.push_back (std::move (chip));
    }

    for (auto& child : children)
        addAndMakeVisible (*child);

    resized();
    repaint();
}

void QueueView::resized()
{
    const int width = getWidth() > 0 ? getWidth() : 300;
    int x = margin;
    int y = margin;

    for (auto& child : children)
    {
        if (auto* chip = dynamic_cast<Chip*> (child.get()))
        {
            const int w = chipWidth (chip->getButtonText());
            // Even an empty row is left behind when the chip does not fit it.
            if (x + w > width - margin)
            {
                x = margin;
                y += rowStep;
            }
            chip->setBounds (x, y, w, chipHeight);
            x += w + chipGap;
        }
        else
        {
            if (x > margin)
                y += rowStep;
            child->setBounds (0, y, width, headingHeight);
            y += headingStep;
            x = margin;
        }
    }

    if (getHeight() != y + 32)
        setSize (width, y + 32);
}

void QueueView::chipClicked (int index, juce::ModifierKeys mods)
{
    if (mods.isShiftDown() && anchor >= 0)
    {
        selection.clear();
        for (int i = juce::jmin (anchor, index); i <= juce::jmax (anchor, index); ++i)
            selection.insert (i);
    }
    else if (mods.isCtrlDown())
    {
        if (selection.erase (index) == 0)
            selection.insert (index);
        anchor = index;
    }
    else
    {
        selection = { index };
        anchor = index;
        if (onMoveTo)
            onMoveTo (index);
    }

    if (onSelectionChanged)
        onSelectionChanged();
    rebuild();
}

} // namespace plexa
