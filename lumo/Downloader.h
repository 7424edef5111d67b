#pragma once

#include "lumo/StreamCanceller.h"
#include "lumo/UpdateInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{
// Fetches an accepted installer into the temporary folder behind a progress window
// with "İptal", checks its size and SHA-256 against the manifest and starts it.
// Owned by the updater while it runs; ends itself in threadComplete.
class Downloader : public juce::ThreadWithProgressWindow
{
public:
    explicit Downloader (const UpdateInfo& accepted);
    ~Downloader() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    const juce::File& getTarget() const noexcept { return target; }

private:
    int readChunk (juce::InputStream& in, char* buffer, int capacity);
    void report (juce::int64 received, juce::int64 total);

    UpdateInfo info;
    juce::File target;
    juce::String error;
    bool success = false;

    int pieceBytes;
    StreamCanceller canceller { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Downloader)
};

// The status line under the progress bar: received kilobytes, and the announced
// total when the server gave one (total below 1: none).
juce::String downloadStatusText (juce::int64 received, juce::int64 total);

// 64 lower-case hex digits of the file's SHA-256; empty when it cannot be read.
juce::String sha256OfFile (const juce::File& file);

// Ends a download the updater owns (Updater.cpp); the Downloader is gone afterwards.
void releaseDownload (Downloader* downloader);
} // namespace lumo
