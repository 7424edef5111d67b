/*
 * Checks for updates on a worker thread and handles the result on the message thread, where a
 * newer version is offered and, once accepted, downloaded. Automatic and manual checks both pass
 * through startUpdateCheck, and updateBusy keeps a second check or download from starting beside
 * the first. A result travels as a queued message with its thread's pointer and serial, so one
 * that arrives after its check was replaced or stopped is dropped. stopUpdater ends whichever work
 * is under way and cancels a check still waiting for its delay.
 */
#include "lumo/Updater.h"

#include "lumo/Downloader.h"
#include "lumo/FocusReturn.h"
#include "lumo/StreamCanceller.h"
#include "lumo/UpdateManifest.h"
#include "notation/Utf8.h"

#include <optional>

#ifndef PLEXA_UPDATE_HOST
 #error "PLEXA_UPDATE_HOST must name the host of the built-in update address"
#endif

namespace lumo
{
juce::String appKey;
juce::String installedVersion;
juce::String declinedVersion;
bool updateBusy = false;

namespace
{
constexpr int manifestTimeoutMs = 8000;
constexpr int checkStopMs = 5000;
const char* const noCacheHeaders = "Cache-Control: no-cache\r\nPragma: no-cache";

using plexa::utf8;

UpdateInfo fetchManifestWith (StreamCanceller* canceller)
{
    UpdateInfo info;
    const auto address = manifestRequestAddress (manifestUrl(), juce::Time::currentTimeMillis());

    juce::WebInputStream stream (juce::URL (address), false);
    stream.withExtraHeaders (noCacheHeaders).withConnectionTimeout (manifestTimeoutMs);
    // Declared after the stream and so destroyed before it: the canceller never keeps a pointer to
    // a dead stream.
    std::optional<StreamCanceller::Attachment> attached;
    if (canceller != nullptr)
        attached.emplace (*canceller, stream);
    // live() is asked only after registering: a stop signalled earlier found no stream to cancel,
    // while a later one cancels this stream.
    if ((attached && ! attached->live()) || ! connectAndCheck (stream))
    {
        info.error = serverUnreachableText();
        return info;
    }

    // One byte more than allowed is enough to know the body is too long.
    juce::MemoryBlock body;
    char piece[8192];
    // The size is tested before each read, so the body may pass the limit by up to one piece: at
    // 1,048,576 bytes one more read can add 8,192, and readManifestData then refuses the whole.
    while (! stream.isExhausted() && body.getSize() <= (size_t) maxManifestBytes)
    {
        const int got = stream.read (piece, (int) sizeof (piece));
        if (got <= 0)
            break;
        body.append (piece, (size_t) got);
    }
    return readManifestData (body.getData(), body.getSize(), appKey);
}

class CheckThread : public juce::Thread
{
public:
    CheckThread (bool isManual, int number)
        : juce::Thread ("VelkoranUpdateCheck"), manual (isManual), serial (number)
    {
    }

    // Stops the thread while the canceller, which run() uses, still exists; members are destroyed
    // only after this body.
    ~CheckThread() override { stopThread (checkStopMs); }

    void run() override;

    const bool manual;
    // Tells this check from a later one that may sit at the same address.
    const int serial;

private:
    StreamCanceller canceller { *this };
};

// The one check thread; kept until its result has been handled, or stopped at shutdown.
std::unique_ptr<CheckThread> checkThread;
int checkCount = 0;
// The download under way, if any.
std::unique_ptr<Downloader> download;
// Bumped by stopUpdater so that a scheduled automatic check no longer starts.
int scheduleGeneration = 0;

// The passed pointer is compared but not followed, since its thread may be gone by the time a
// queued message asks.
bool isCurrentCheck (const CheckThread* thread, int serial)
{
    return checkThread != nullptr && checkThread.get() == thread && checkThread->serial == serial;
}

void showBox (juce::MessageBoxIconType icon, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (icon, utf8 ("Güncelleme"), text, {}, nullptr, returningFocus());
}

void handleCheckResult (const UpdateInfo& info, bool manual, CheckThread* thread)
{
    // Cleared before an offer opens, so another check can start while that box is still up.
    updateBusy = false;

    if (info.ok)
    {
        if (compareVersions (info.version, installedVersion) > 0)
        {
            // A version turned down earlier is offered again only by a manual check.
            if (manual || info.version != declinedVersion)
                offerUpdate (info);
        }
        else if (manual)
            showBox (juce::MessageBoxIconType::InfoIcon, utf8 ("Sürüm güncel: ") + installedVersion);
    }
    else if (manual)
        showBox (juce::MessageBoxIconType::WarningIcon, info.error);

    // The thread is still returning from run(): delete it a message later.
    const int serial = thread->serial;
    // If a new check has started before this message runs, it has already replaced the thread and
    // must not be deleted here.
    juce::MessageManager::callAsync ([thread, serial] {
        if (isCurrentCheck (thread, serial))
            checkThread.reset();
    });
}

void CheckThread::run()
{
    const auto info = fetchManifestWith (&canceller);
    if (threadShouldExit())
        return; // stopped at shutdown: nobody waits for the result
    // The values are copied because the thread may be deleted before the message runs; self is
    // followed only after isCurrentCheck has matched it.
    juce::MessageManager::callAsync ([info, isManual = manual, self = this, number = serial] {
        if (isCurrentCheck (self, number))
            handleCheckResult (info, isManual, self);
    });
}

class ManualCheckListener : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown())
            return;
        manualCheckMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (event.eventComponent),
                                         [] (int result) { handleManualCheckMenuResult (result); });
    }
};

ManualCheckListener& manualCheckListener()
{
    // Static because the components keep a bare pointer to it, so it has to outlive them.
    static ManualCheckListener listener;
    return listener;
}
} // namespace

void setUpdaterIdentity (const juce::String& applicationKey, const juce::String& version)
{
    appKey = applicationKey;
    installedVersion = version;
}

void scheduleAutoCheck (int delayMs)
{
    // If 0 is noted here and stopUpdater raises the counter to 1 during the delay, the timer's
    // call does nothing.
    const int generation = scheduleGeneration;
    juce::Timer::callAfterDelay (delayMs, [generation] {
        if (generation == scheduleGeneration)
            startUpdateCheck (false);
    });
}

void startUpdateCheck (bool manual)
{
    // A request made while busy is dropped, not queued.
    if (updateBusy)
        return;
    updateBusy = true;
    // A finished thread still waiting for its deletion ends here.
    checkThread = std::make_unique<CheckThread> (manual, ++checkCount);
    checkThread->startThread();
}

void attachManualCheck (juce::Component& component)
{
    // With false, clicks on the component's own children are not reported.
    component.addMouseListener (&manualCheckListener(), false);
    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*> (&component))
        if (tooltipClient->getTooltip().isEmpty())
            tooltipClient->setTooltip (utf8 ("Sağ tık: güncellemeleri denetle"));
}

juce::PopupMenu manualCheckMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, utf8 ("Güncellemeleri denetle (sürüm ") + installedVersion + ")", true, false);
    return menu;
}

void handleManualCheckMenuResult (int result)
{
    // 1 is the id given in manualCheckMenu; a menu closed without a choice gives 0.
    if (result == 1)
        startUpdateCheck (true);
}

juce::File manifestOverrideFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Velkoran")
        .getChildFile ("update_url.txt");
}

juce::String builtInManifestUrl()
{
    return juce::String ("https://") + PLEXA_UPDATE_HOST + "/velkoran/updates/manifest.txt";
}

juce::String manifestUrl()
{
    return manifestAddressFrom (manifestOverrideFile(), builtInManifestUrl());
}

UpdateInfo fetchManifest()
{
    return fetchManifestWith (nullptr);
}

void offerUpdate (const UpdateInfo& info)
{
    auto text = utf8 ("Yeni sürüm hazır: ") + info.version + "   (kurulu: " + installedVersion + ")\n";
    if (info.notes.isNotEmpty())
        text << "\n" << info.notes << "\n";
    text << utf8 ("\nGüncelleme indirilecek, doğrulanacak ve kurulacak; uygulama kapanıp yeniden açılır.");

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle (utf8 ("Velkoran güncellemesi"))
                             .withMessage (text)
                             .withButton (utf8 ("Güncelle"))
                             .withButton ("Daha sonra");
    // FocusReturn is made along with the callback, before the box opens, and so remembers the
    // component that had the focus until then.
    juce::AlertWindow::showAsync (options, [info, focusBefore = FocusReturn()] (int result)
    {
        focusBefore.restoreLater();
        handleOfferResult (result, info);
    });
}

void handleOfferResult (int result, const UpdateInfo& info)
{
    // Only the first button gives 1; any other result declines this version for later automatic
    // checks.
    if (result != 1)
    {
        declinedVersion = info.version;
        return;
    }
    // Two offers can be open at once (an automatic and a manual one): one download at a time.
    if (updateBusy)
        return;
    updateBusy = true;
    download = std::make_unique<Downloader> (info);
    download->launchThread (juce::Thread::Priority::normal);
}

// Deletes the downloader in both cases, through the owning pointer when that holds it, so no stale
// pointer stays behind. The object must come from new, and the caller must not touch it
// afterwards.
void releaseDownload (Downloader* downloader)
{
    if (download.get() == downloader)
        download.reset();
    else
        delete downloader;
}

void stopUpdater (int timeoutMs)
{
    ++scheduleGeneration;
    if (checkThread != nullptr)
    {
        // Stopping here applies the caller's time limit; the destructor's own stopThread then
        // finds the thread already ended.
        checkThread->stopThread (timeoutMs);
        checkThread.reset();
    }
    if (download != nullptr)
    {
        download->stopThread (timeoutMs);
        // The path is copied before the reset destroys the downloader, and the file is deleted
        // only once the thread that writes it has been stopped.
        const auto partial = download->getTarget();
        download.reset();
        partial.deleteFile();
    }
    updateBusy = false;
}

bool updaterHasWork()
{
    return checkThread != nullptr || download != nullptr;
}
} // namespace lumo
