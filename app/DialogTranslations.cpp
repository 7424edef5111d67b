#include "app/DialogTranslations.h"

namespace plexa
{

namespace
{
struct Translation
{
    const char* english; // exactly as the framework passes it through TRANS
    const char* turkish; // UTF-8
};

constexpr Translation dialogTexts[] = {
    // The file dialog.
    { "Open", "Aç" },
    { "Save", "Kaydet" },
    { "Choose", "Seç" },
    { "Cancel", "İptal" },
    { "file:", "dosya:" },
    { "New Folder", "Yeni Klasör" },
    { "Go up to parent directory", "Üst klasöre çık" },
    { "Home folder", "Ev klasörü" },
    { "Desktop", "Masaüstü" },
    // Its questions: an existing file in the save dialog, a new folder.
    { "File already exists", "Dosya zaten var" },
    { "There's already a file called: FLNM", "Bu adda bir dosya zaten var: FLNM" },
    { "Are you sure you want to overwrite it?", "Üzerine yazılsın mı?" },
    { "Overwrite", "Üzerine Yaz" },
    { "Please enter the name for the folder", "Klasörün adını yazın" },
    { "Create Folder", "Klasör Oluştur" },
    { "Couldn't create the folder!", "Klasör oluşturulamadı!" },
    // The menu of its file-name field.
    { "Cut", "Kes" },
    { "Copy", "Kopyala" },
    { "Paste", "Yapıştır" },
    { "Delete", "Sil" },
    { "Select All", "Tümünü Seç" },
    { "Undo", "Geri Al" },
    { "Redo", "Yinele" },
};

// The table's own text form: one "english" = "turkish" line each. None of the texts
// holds a double quote, which that form would need escaped.
juce::String translationFileText()
{
    juce::String text ("language: Turkish\ncountries: tr\n");
    for (const auto& entry : dialogTexts)
        text << "\"" << entry.english << "\" = \"" << juce::String::fromUTF8 (entry.turkish) << "\"\n";
    return text;
}
} // namespace

std::unique_ptr<juce::LocalisedStrings> makeDialogTranslations()
{
    return std::make_unique<juce::LocalisedStrings> (translationFileText(), false);
}

ScopedDialogTranslations::ScopedDialogTranslations()
{
    juce::LocalisedStrings::setCurrentMappings (makeDialogTranslations().release());
}

ScopedDialogTranslations::~ScopedDialogTranslations()
{
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

} // namespace plexa
