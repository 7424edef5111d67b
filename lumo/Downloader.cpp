#include "lumo/Downloader.h"

#include "lumo/FocusReturn.h"
#include "lumo/InstallerLaunch.h"
#include "lumo/Updater.h"
#include "notation/Utf8.h"

#include <juce_cryptography/juce_cryptography.h>

namespace lumo
{
namespace
{
constexpr int cancelAllowanceMs = 10000;
constexpr int connectTimeoutMs = 10000;
constexpr int writeBufferBytes = 16384;
constexpr int chunkBytes = 65536;

// A read blocks until all it asked for has arrived, so the download reads in pieces
// sized to take about a tenth of a second at the rate seen so far: a cancel is then
// noticed within a few hundred milliseconds even at the slowest rate the stream
// accepts (100 B/s), while a fast server is still read in large pieces.
constexpr int minPieceBytes = 32;
constexpr int fastPieceMs = 50;
constexpr int slowPieceMs = 200;
// A chunk is written and reported at the latest after this long.
constexpr int chunkReportMs = 250;

using plexa::utf8;

void showWarning (const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, utf8 ("Güncelleme"), text, {},
                                            nullptr, returningFocus());
}
} // namespace

juce::String downloadStatusText (juce::int64 received, juce::int64 total)
{
    auto text = juce::String (received / 1024) + " KB";
    if (total >= 1)
        text << " / " << juce::String (total / 1024) << " KB";
    return text;
}

juce::String sha256OfFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return juce::SHA256 (in).toHexString();
}

Downloader::Downloader (const UpdateInfo& accepted)
    : juce::ThreadWithProgressWindow (utf8 ("Güncelleme indiriliyor: ") + accepted.version, true, true,
                                      cancelAllowanceMs, utf8 ("İptal"), nullptr),
      info (accepted),
      target (installerFileFor (appKey, accepted.version)),
      pieceBytes (minPieceBytes)
{
}

Downloader::~Downloader()
{
    // Before the canceller goes: it is what gets a blocked stream to let go.
    stopThread (cancelAllowanceMs);
}

int Downloader::readChunk (juce::InputStream& in, char* buffer, int capacity)
{
    const auto chunkStart = juce::Time::getMillisecondCounter();
    int filled = 0;
    while (filled < capacity && ! threadShouldExit())
    {
        const int wanted = juce::jmin (pieceBytes, capacity - filled);
        const auto pieceStart = juce::Time::getMillisecondCounter();
        const int got = in.read (buffer + filled, wanted);
        if (got <= 0)
            break;
        filled += got;

        const auto took = (int) (juce::Time::getMillisecondCounter() - pieceStart);
        if (took < fastPieceMs)
            pieceBytes = juce::jmin (pieceBytes * 2, chunkBytes);
        else if (took > slowPieceMs)
            pieceBytes = juce::jmax (pieceBytes / 2, minPieceBytes);

        if (got < wanted || (int) (juce::Time::getMillisecondCounter() - chunkStart) >= chunkReportMs)
            break;
    }
    return filled;
}

void Downloader::report (juce::int64 received, juce::int64 total)
{
    if (total >= 1)
        setProgress ((double) received / (double) total);
    setStatusMessage (downloadStatusText (received, total));
}

void Downloader::run()
{
    setStatusMessage (utf8 ("Bağlanıyor..."));

    juce::WebInputStream stream (juce::URL (info.url), false);
    stream.withConnectionTimeout (connectTimeoutMs);
    const StreamCanceller::Attachment attached (canceller, stream);
    if (! attached.live() || ! connectAndCheck (stream))
    {
        error = threadShouldExit() ? utf8 ("İptal edildi") : utf8 ("Kurulum dosyası indirilemedi (bağlantı yok)");
        return;
    }

    const auto total = stream.getTotalLength();

    target.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (target, writeBufferBytes);
    if (! out->openedOk())
    {
        error = utf8 ("Geçici dosya yazılamadı: ") + target.getFullPathName();
        return;
    }

    juce::HeapBlock<char> buffer ((size_t) chunkBytes);
    juce::int64 received = 0;
    while (! stream.isExhausted())
    {
        if (threadShouldExit())
            break;
        const int got = readChunk (stream, buffer.get(), chunkBytes);
        if (got <= 0)
            break;
        out->write (buffer.get(), (size_t) got);
        received += got;
        report (received, total);
    }
    if (threadShouldExit())
        error = utf8 ("İptal edildi");

    out->flush();
    // The digest is taken from the closed file, as it lies on disk.
    out.reset();

    if (error.isNotEmpty())
        return;
    if (total >= 1 && received != total)
    {
        error = utf8 ("İndirme eksik kaldı");
        return;
    }

    setStatusMessage (utf8 ("Doğrulanıyor..."));
    const auto digest = sha256OfFile (target);
    // A missing or empty expected digest never matches.
    success = info.sha256.isNotEmpty() && digest == info.sha256;
    if (! success)
        error = utf8 ("Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)");
}

void Downloader::threadComplete (bool userPressedCancel)
{
    updateBusy = false;
    const auto installer = target;

    if (userPressedCancel || ! success)
    {
        installer.deleteFile();
        if (! userPressedCancel)
            showWarning (error.isNotEmpty() ? error : utf8 ("Bilinmeyen hata"));
        releaseDownload (this);
        return;
    }

    const bool started = startInstaller (installer);
    releaseDownload (this);
    if (started)
    {
        if (auto* app = juce::JUCEApplication::getInstance())
            app->systemRequestedQuit();
        return;
    }
    // The verified file stays for the user to start by hand.
    showWarning (utf8 ("Kurulum başlatılamadı: ") + installer.getFullPathName());
}
} // namespace lumo
