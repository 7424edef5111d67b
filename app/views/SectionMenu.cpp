/*
 * Builds a popup menu of the actions on one section, from switching the device to renaming, and
 * returns it; the caller shows it and tells the picked item by its id.
 */
#include "app/views/SectionMenu.h"

#include "notation/Sections.h"

namespace plexa
{

juce::PopupMenu buildSectionMenu (const juce::String& sectionName, bool clipboardValid)
{
    juce::PopupMenu menu;
    menu.addItem (sectionMenuSwitchDevice,
                  juce::String::fromUTF8 ("Cihazı bu bölüme geçir  [") + sectionName + "]");
    menu.addSeparator();
    menu.addItem (sectionMenuCopySection, juce::String::fromUTF8 ("Bölümün tamamını panoya kopyala"));
    menu.addItem (sectionMenuPasteAtEnd, juce::String::fromUTF8 ("Yapıştır: panoyu bölümün SONUNA ekle"),
                  clipboardValid);
    menu.addItem (sectionMenuReplaceContent,
                  juce::String::fromUTF8 ("Yapıştır: bölüm içeriğini panoyla DEĞİŞTİR"), clipboardValid);
    menu.addSeparator();
    menu.addSectionHeader (juce::String::fromUTF8 ("Bölümü değiştir"));
    for (size_t i = 0; i < sectionChoices.size(); ++i)
    {
        const juce::String choice (sectionChoices[i]);
        // Rename ids start at 100, so index 3 becomes 103, clear of ids 1 to 4; subtracting 100
        // gives the index back.
        menu.addItem (sectionMenuRenameFirst + (int) i, choice, true, choice == sectionName);
    }
    return menu;
}

} // namespace plexa
