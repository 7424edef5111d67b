#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace plexa
{

// The framework's own file dialog (shown where the desktop offers none) and its
// questions pass their texts through the framework's translation table: these are
// the Turkish texts for everything they show.
std::unique_ptr<juce::LocalisedStrings> makeDialogTranslations();

// Installs them as the framework's current translations for as long as it lives,
// and removes them again when it ends.
class ScopedDialogTranslations
{
public:
    ScopedDialogTranslations();
    ~ScopedDialogTranslations();

    ScopedDialogTranslations (const ScopedDialogTranslations&) = delete;
    ScopedDialogTranslations& operator= (const ScopedDialogTranslations&) = delete;
};

} // namespace plexa
