/*
 * Opens the chord picker for a beat and the context menu for a section, and applies what the user
 * picks to the arrangement in arr. The callbacks run later, with the captured section and beat
 * indices, and reach this component through a SafePointer, which turns null if it is deleted
 * meanwhile. Direct reads and writes of arr's fields are made under arr.lock, and the refresh
 * calls follow once that lock is released.
 */
#include "app/views/PlexaComponent.h"

#include "app/views/PopupCallOut.h"
#include "app/views/SectionMenu.h"

namespace plexa
{

namespace
{
// Does nothing when content is not inside a call-out. dismiss posts a message and the box closes
// later, so a picker can call this from its own callback without being deleted while that still
// runs.
void closeEnclosingCallOut (juce::Component& content)
{
    if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

juce::Rectangle<int> pointArea (juce::Point<int> screenPosition)
{
    // One pixel in size, so the target is not an empty rectangle.
    return { screenPosition.x, screenPosition.y, 1, 1 };
}
} // namespace

void PlexaComponent::showChordPicker (int section, int beat, const Change* change, juce::Point<int> screenPosition)
{
    int root = 0, type = 0;
    bool clipboardValid = false;
    {
        const juce::ScopedLock sl (arr.lock);
        // The callbacks do not keep change, so it has to be valid just for this call. Without one
        // the picker starts from arr.lastRoot and arr.lastType.
        root = change != nullptr ? change->root : arr.lastRoot;
        type = change != nullptr ? change->type : arr.lastType;
        clipboardValid = arr.clipboard.valid;
    }

    auto picker = std::make_unique<ChordPicker> (root, type, clipboardValid);
    // Taken before the move at the end empties picker; the callbacks that use it are stored in the
    // picker itself.
    auto* pickerPtr = picker.get();
    // The box lives on the desktop and may outlast this component.
    const juce::Component::SafePointer<PlexaComponent> safeThis (this);

    picker->onPick = [safeThis, section, beat] (int pickedRoot, int pickedType)
    {
        if (auto* component = safeThis.getComponent())
        {
            component->arr.placeChord (section, beat, pickedRoot, pickedType);
            component->refreshTimeline();
            component->refreshDraft();
        }
    };
    picker->onDelete = [safeThis, section, beat, pickerPtr]
    {
        if (auto* component = safeThis.getComponent())
        {
            component->arr.deleteChange (section, beat);
            component->refreshTimeline();
            component->refreshDraft();
        }
        // Outside the check, so the box closes even if the component is gone.
        closeEnclosingCallOut (*pickerPtr);
    };
    picker->onInsert = [safeThis, section, beat, pickerPtr]
    {
        if (auto* component = safeThis.getComponent())
        {
            const int bpb = beatsPerBar();
            // Rounds down to the start of the bar: with 4 beats per bar, beat 6 gives 6 / 4 * 4 =
            // 4.
            component->arr.insertClipboard (section, (beat / bpb) * bpb);
            component->refreshTimeline();
            component->refreshDraft();
        }
        closeEnclosingCallOut (*pickerPtr);
    };
    picker->onClose = [pickerPtr] { closeEnclosingCallOut (*pickerPtr); };
    picker->onGone = [safeThis]
    {
        if (auto* component = safeThis.getComponent())
            component->windowEvents.nudge();
    };

    launchPopupCallOut (std::move (picker), pointArea (screenPosition), *this);
}

void PlexaComponent::showSectionMenu (int section, juce::Point<int> screenPosition)
{
    juce::String name;
    bool clipboardValid = false;
    {
        const juce::ScopedLock sl (arr.lock);
        if (section < 0 || section >= (int) arr.sections.size())
            return;
        name = arr.sections[(size_t) section].name;
        clipboardValid = arr.clipboard.valid;
    }

    auto menu = buildSectionMenu (name, clipboardValid);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (pointArea (screenPosition)),
                        [safeThis = juce::Component::SafePointer<PlexaComponent> (this), section] (int itemId)
                        {
                            // Closing the menu without a choice also arrives here, with item id 0,
                            // and still reaches nudge.
                            if (auto* component = safeThis.getComponent())
                            {
                                component->sectionMenuChosen (section, itemId);
                                component->windowEvents.nudge();
                            }
                        });
}

void PlexaComponent::sectionMenuChosen (int section, int itemId)
{
    if (itemId == sectionMenuSwitchDevice)
    {
        juce::String name;
        {
            const juce::ScopedLock sl (arr.lock);
            // The arrangement may have changed while the menu was open.
            if (section < 0 || section >= (int) arr.sections.size())
                return;
            name = arr.sections[(size_t) section].name;
            arr.startIdx = section;
            if (arr.playing && arr.follow)
            {
                // While playing in follow mode, the current position jumps to the section too; -1
                // matches no section index, so none counts as the last armed one.
                arr.arrIdx = section;
                arr.lastArmedIdx = -1;
            }
        }
        arr.selectSectionByName (name, 0);
        refreshSectionButtons();
        refreshTimeline();
    }
    else if (itemId == sectionMenuCopySection)
    {
        arr.copySection (section);
        refreshStatus();
    }
    else if (itemId == sectionMenuPasteAtEnd)
    {
        arr.appendClipboard (section);
        refreshTimeline();
        refreshDraft();
    }
    else if (itemId == sectionMenuReplaceContent)
    {
        arr.replaceWithClipboard (section);
        refreshTimeline();
        refreshDraft();
    }
    else if (itemId >= sectionMenuRenameFirst && itemId < sectionMenuRenameFirst + (int) sectionChoices.size())
    {
        // The offset of the id is the index into sectionChoices: sectionMenuRenameFirst + 2 means
        // sectionChoices[2].
        arr.renameSection (section, sectionChoices[(size_t) (itemId - sectionMenuRenameFirst)]);
        refreshTimeline();
        refreshDraft();
    }
}

} // namespace plexa
