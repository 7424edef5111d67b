#include "app/views/SongDialogs.h"

namespace plexa
{

juce::File songDialogFolder (const juce::String& lastDir)
{
    // A relative or empty path would name a folder below the working directory,
    // which the desktop dialog changes.
    if (juce::File::isAbsolutePath (lastDir) && juce::File (lastDir).isDirectory())
        return juce::File (lastDir);

    // A fresh home may have no documents folder: a dialog started there would offer
    // the folder's name as the file name.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (documents.isDirectory())
        return documents;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::String suggestedSongFileName (const juce::String& songName)
{
    // "AC/DC" becomes "ACDC"; ".." becomes "...zsng", a file of the folder itself.
    auto name = juce::File::createLegalFileName (songName.trim());
    if (name.isEmpty())
        name = "Sarki";
    return name + ".zsng";
}

SongDialog saveSongDialog (const juce::String& songName, const juce::File& folder)
{
    return { ".zsng kaydet", folder.getChildFile (suggestedSongFileName (songName)), "*.zsng",
             juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                 | juce::FileBrowserComponent::warnAboutOverwriting };
}

SongDialog openSongDialog (const juce::File& folder)
{
    return { juce::String::fromUTF8 (".zsng aç"), folder, "*.zsng",
             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
}

} // namespace plexa
