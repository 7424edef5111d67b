#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plexa
{

// Item ids of the section menu; a rename to sectionChoices[i] is sectionMenuRenameFirst + i.
enum SectionMenuId : int
{
    sectionMenuSwitchDevice = 1,
    sectionMenuCopySection = 2,
    sectionMenuPasteAtEnd = 3,
    sectionMenuReplaceContent = 4,
    sectionMenuRenameFirst = 100
};

// The menu of a section name, built anew for each click: the paste items need a
// valid clipboard, and the section's own name is ticked among the rename choices.
juce::PopupMenu buildSectionMenu (const juce::String& sectionName, bool clipboardValid);

} // namespace plexa
