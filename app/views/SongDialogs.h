#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plexa
{

// How one of the song file dialogs is built and launched.
struct SongDialog
{
    juce::String title;
    juce::File initial; // a folder, or the suggested file inside one
    juce::String pattern;
    int flags = 0;      // juce::FileBrowserComponent flags
};

// The folder the dialogs start in: the stored folder when it is an existing
// absolute one, else the user's documents folder, or the home folder where
// there is no documents folder.
juce::File songDialogFolder (const juce::String& lastDir);

// The song's name, or "Sarki", as a file name of the folder itself (a name
// such as "AC/DC" or ".." leads nowhere else), with ".zsng".
juce::String suggestedSongFileName (const juce::String& songName);

SongDialog saveSongDialog (const juce::String& songName, const juce::File& folder);
SongDialog openSongDialog (const juce::File& folder);

} // namespace plexa
