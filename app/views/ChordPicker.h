#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace plexa
{

// The small panel of the chord picker: twelve roots, sixteen chord types, delete,
// close and insert. It only reports; the owner edits the arrangement.
class ChordPicker : public juce::Component
{
public:
    ChordPicker (int initialRoot, int initialType, bool canInsert);
    ~ChordPicker() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Lights exactly the button of the current root and of the current type.
    void refresh();

    std::function<void (int root, int type)> onPick;
    std::function<void()> onDelete;
    std::function<void()> onClose;
    std::function<void()> onInsert;
    // Called as the picker goes, however its box was closed.
    std::function<void()> onGone;
    int root;
    int type;
    std::vector<std::unique_ptr<juce::TextButton>> rootButtons;
    std::vector<std::unique_ptr<juce::TextButton>> typeButtons;
    juce::TextButton deleteButton;
    juce::TextButton closeButton;
    juce::TextButton insertButton;

private:
    void picked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPicker)
};

} // namespace plexa
