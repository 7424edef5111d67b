/*
 * Takes an accepted offer through download, digest check and installer start against a local HTTP
 * server, and checks what a user would notice: status texts, warning box, the file on disk, the
 * opened path and the quit request. Tests enter either through a full automatic check and a button
 * press, or through accept(), which skips the manifest. The routes must be set before the offer is
 * accepted. The work goes on while the message loop is pumped, so the tests wait with
 * updaterIdle() or watchStatus() before they read the outcome.
 */
#include "tests/lumo/UpdaterFixture.h"

#include "lumo/Downloader.h"
#include "lumo/InstallerLaunch.h"

namespace plexa::test
{
namespace
{
class DownloadTest : public UpdaterTest
{
protected:
    // The tests find the progress window by this title. The version is part of it, so pass the one
    // that was accepted.
    static juce::String progressTitle (const juce::String& version)
    {
        return utf8 ("Güncelleme indiriliyor: ") + version;
    }

    // Accepts an offer of the given version, as the "Güncelle" button does.
    void accept (const juce::String& version, const juce::String& sha256)
    {
        lumo::UpdateInfo info;
        info.version = version;
        info.url = server.url ("/setup.exe");
        // Handed over unchanged, so a test can give an empty or wrong digest that never passed
        // through the manifest reading.
        info.sha256 = sha256;
        info.ok = true;
        lumo::handleOfferResult (1, info);
    }

    // The progress window reports received bytes.
    static bool receiving (const juce::String& title)
    {
        // The first text, "Bağlanıyor...", does not end in " KB", so true means that a byte count
        // has been shown. A missing window gives false, which lets callers poll before it opens.
        auto* window = alertTitled (title);
        return window != nullptr && alertMessage (*window).endsWith (" KB");
    }

    // A failed ASSERT leaves just this helper, not the calling test, so callers still have to
    // check that the offer box exists.
    static void offerFromAutomaticCheck()
    {
        ASSERT_TRUE (runCheck (false));
        pumpFor (100);
    }

    juce::File installerFor (const juce::String& version) const { return lumo::installerFileFor ("plexa-studio", version); }

    // The one warning box after a failed download, or empty.
    static juce::String warningText()
    {
        // Gives a box that opens after the updater went idle time to appear. An empty result
        // therefore means that none came within this time.
        pumpFor (100);
        auto* box = alertTitled (utf8 ("Güncelleme"));
        if (box == nullptr)
            return {};
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        return alertMessage (*box);
    }

    // The status texts the progress window showed while the download ran, in order.
    static juce::StringArray watchStatus (const juce::String& title, std::vector<double>* progress = nullptr)
    {
        juce::StringArray seen;
        // The condition does the sampling as a side effect: each poll records what the window
        // shows, and the loop ends once the updater has no more work.
        pumpUntil ([&] {
            if (auto* window = alertTitled (title))
            {
                const auto text = alertMessage (*window);
                // Repeats of the last text are dropped. With an empty list the index is -1, for
                // which StringArray gives an empty string, so the first text is added.
                if (text.isNotEmpty() && seen[seen.size() - 1] != text)
                    seen.add (text);
                // The bar's value is read through its accessibility interface. Unlike the texts,
                // values are stored at each poll, repeats included.
                if (progress != nullptr)
                    for (auto* child : window->getChildren())
                        if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
                            if (auto* handler = bar->getAccessibilityHandler())
                                if (auto* value = handler->getValueInterface())
                                    progress->push_back (value->getCurrentValue());
            }
            return ! lumo::updaterHasWork();
        }, 30000);
        return seen;
    }
};

TEST (DownloadStatus, KilobytesWithTheTotalWhenKnown)
{
    // Kilobytes are 1024 bytes, rounded down: 1023 gives 0 and 5000 gives 4. A total of 0 or -1
    // counts as unknown and is left out, while a total of 1 is known and shows as 0 KB.
    EXPECT_EQ (lumo::downloadStatusText (0, 0), "0 KB");
    EXPECT_EQ (lumo::downloadStatusText (1023, -1), "0 KB");
    EXPECT_EQ (lumo::downloadStatusText (1024, 0), "1 KB");
    EXPECT_EQ (lumo::downloadStatusText (5000, 1), "4 KB / 0 KB");
    EXPECT_EQ (lumo::downloadStatusText (3072, 10240), "3 KB / 10 KB");
    // 5 * 2^30 bytes / 1024 = 5242880. Neither byte count fits into 32 bits, so the parameters
    // must stay 64 bits wide.
    EXPECT_EQ (lumo::downloadStatusText (5LL << 30, 6LL << 30), "5242880 KB / 6291456 KB");
}

TEST_F (DownloadTest, AVerifiedInstallerIsStartedAndTheProgramQuits)
{
    const auto body = bytes (200000);
    serveInstaller (body);
    // A digest given in capitals matches: the manifest reading lowers it.
    serveManifest ("1.2.0", digestOf (body).toUpperCase());
    offerFromAutomaticCheck();
    auto* offer = alertTitled (utf8 ("Velkoran güncellemesi"));
    ASSERT_NE (offer, nullptr);
    ASSERT_TRUE (pressAlertButton (*offer, utf8 ("Güncelle")));
    // Wait for the work to begin first. The button's result arrives through the message loop, and
    // without this line updaterIdle() could succeed before the download had started.
    ASSERT_TRUE (pumpUntil ([] { return lumo::updateBusy; }));
    ASSERT_TRUE (updaterIdle());

    const auto installer = installerFor ("1.2.0");
    // Comparing the whole list also proves that nothing else was opened.
    EXPECT_EQ (openedPaths(), juce::StringArray { installer.getFullPathName() });
    EXPECT_EQ (app->quitRequests, 1);
    // The file must outlive the quit request, since the installer runs from it.
    EXPECT_TRUE (installer.existsAsFile());
    EXPECT_FALSE (lumo::updateBusy);
    EXPECT_EQ (warningText(), juce::String());
}

TEST_F (DownloadTest, ProgressAndStatusFollowTheAnnouncedLength)
{
    LocalHttpServer::Route slow;
    slow.body = bytes (3000);
    // 3000 bytes at 1500 per second take about two seconds, long enough for the polls to see the
    // states in between.
    slow.bytesPerSecond = 1500;
    server.setRoute ("/setup.exe", slow);
    std::vector<double> progress;
    accept ("1.2.0", digestOf (slow.body));
    const auto seen = watchStatus (progressTitle ("1.2.0"), &progress);
    ASSERT_FALSE (seen.isEmpty());
    EXPECT_EQ (seen[0], utf8 ("Bağlanıyor..."));
    // The total is 3000 / 1024, rounded down to 2. The first 1023 bytes show as 0 KB, and 1 KB
    // starts at byte 1024.
    EXPECT_TRUE (seen.contains ("0 KB / 2 KB")) << seen.joinIntoString (" | ");
    EXPECT_TRUE (seen.contains ("1 KB / 2 KB")) << seen.joinIntoString (" | ");
    ASSERT_FALSE (progress.empty());
    EXPECT_GT (*std::max_element (progress.begin(), progress.end()), 0.0);
    EXPECT_EQ (app->quitRequests, 1);
}

TEST_F (DownloadTest, WithoutALengthOnlyKilobytesShowAndTheBarStays)
{
    LocalHttpServer::Route slow;
    slow.body = bytes (3000);
    slow.bytesPerSecond = 1500;
    // Without an announced length there is no total to divide by, so the texts have no " / " part
    // and the bar stays at 0.0.
    slow.sendLength = false;
    server.setRoute ("/setup.exe", slow);
    std::vector<double> progress;
    accept ("1.2.0", digestOf (slow.body));
    const auto seen = watchStatus (progressTitle ("1.2.0"), &progress);
    EXPECT_TRUE (seen.contains ("1 KB")) << seen.joinIntoString (" | ");
    for (const auto& text : seen)
        EXPECT_FALSE (text.contains (" / ")) << text;
    for (auto value : progress)
        EXPECT_EQ (value, 0.0);
    // No size check, the digest decides.
    EXPECT_EQ (app->quitRequests, 1);
}

TEST_F (DownloadTest, FailedDownloadsWarnDeleteTheFileAndStartNothing)
{
    const auto body = bytes (5000);
    const auto wrongDigest = utf8 ("Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)");
    struct Case
    {
        const char* what;
        LocalHttpServer::Route route;
        juce::String sha256;
        juce::String expected;
    };
    LocalHttpServer::Route plain;
    plain.body = body;
    LocalHttpServer::Route shortBody = plain;
    // 5000 bytes arrive where 8000 were announced. The digest in this case matches those 5000
    // bytes, so the length check alone can refuse them.
    shortBody.announcedLength = 8000;
    LocalHttpServer::Route errorPage;
    errorPage.status = 404;
    // 16 is the length of the text without its terminating zero.
    errorPage.body.append ("<html>404</html>", 16);
    // An empty digest counts as a mismatch, not as leave to skip the check. The 404 page is
    // complete by its own length, so it is the digest that turns it down, and the user gets the
    // digest text.
    const Case cases[] = {
        { "short body", shortBody, digestOf (body), utf8 ("İndirme eksik kaldı") },
        { "wrong digest", plain, digestOf (bytes (5000, 8)), wrongDigest },
        { "empty digest", plain, {}, wrongDigest },
        { "digest of the error page", errorPage, digestOf (body), wrongDigest },
    };
    for (const auto& c : cases)
    {
        server.setRoute ("/setup.exe", c.route);
        accept ("1.2.0", c.sha256);
        ASSERT_TRUE (updaterIdle()) << c.what;
        EXPECT_EQ (warningText(), c.expected) << c.what;
        // The file must be gone by the time the warning is up, whatever the cause of the failure.
        EXPECT_FALSE (installerFor ("1.2.0").exists()) << c.what;
        EXPECT_TRUE (openedPaths().isEmpty()) << c.what;
        EXPECT_EQ (app->quitRequests, 0) << c.what;
        EXPECT_FALSE (lumo::updateBusy) << c.what;
        // Close this round's box, or the next round's warningText() could find it and read the old
        // message.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpUntil ([] { return visibleAlerts().empty(); });
    }
}

TEST_F (DownloadTest, AManifestWithoutDigestNeverStartsTheDownload)
{
    const auto body = bytes (5000);
    serveInstaller (body);
    // The entry gets a version and an address but no digest. It is still offered, and accepting it
    // ends in the same warning as a wrong digest.
    server.setText ("/manifest.json", manifestJson ("1.2.0", server.url ("/setup.exe")));
    offerFromAutomaticCheck();
    auto* offer = alertTitled (utf8 ("Velkoran güncellemesi"));
    ASSERT_NE (offer, nullptr);
    pressAlertButton (*offer, utf8 ("Güncelle"));
    ASSERT_TRUE (pumpUntil ([] { return lumo::updateBusy; }));
    ASSERT_TRUE (updaterIdle());
    EXPECT_EQ (warningText(), utf8 ("Dosya doğrulaması başarısız (SHA-256 uyuşmuyor)"));
    EXPECT_TRUE (openedPaths().isEmpty());
}

TEST_F (DownloadTest, NoConnectionAndAnUnwritableFolderAreReported)
{
    pointOverrideAt (server.url ("/manifest.json"));
    lumo::UpdateInfo info;
    info.version = "1.2.0";
    info.url = refusedAddress();
    // The connection is refused before there are bytes to check, so the digest's value plays no
    // part here.
    info.sha256 = "ab";
    info.ok = true;
    lumo::handleOfferResult (1, info);
    ASSERT_TRUE (updaterIdle());
    EXPECT_EQ (warningText(), utf8 ("Kurulum dosyası indirilemedi (bağlantı yok)"));
    // The second half looks for a warning with the same title, so the first box has to be gone.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpUntil ([] { return visibleAlerts().empty(); });

    // A temporary folder below a plain file cannot be written, even by root.
    const auto blocker = scratch.getChildFile ("plain-file");
    blocker.replaceWithText ("x");
    // JUCE takes its temporary folder from TMPDIR on Linux, so this must be set before accept()
    // leads to the installer's path being built.
    setenv ("TMPDIR", blocker.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    serveInstaller (bytes (100));
    accept ("1.2.0", digestOf (bytes (100)));
    ASSERT_TRUE (updaterIdle());
    EXPECT_EQ (warningText(), utf8 ("Geçici dosya yazılamadı: ") + blocker.getChildFile ("tmp/Velkoran-plexa-studio-Setup-1.2.0.exe").getFullPathName());
    EXPECT_TRUE (openedPaths().isEmpty());
}

TEST_F (DownloadTest, CancelOnASlowServerEndsQuietlyAndPromptly)
{
    LocalHttpServer::Route slow;
    slow.body = bytes (100000);
    // 100000 bytes at 200 per second would take 500 seconds, so the download can't end by itself
    // during the test.
    slow.bytesPerSecond = 200;
    server.setRoute ("/setup.exe", slow);
    accept ("1.2.0", digestOf (slow.body));
    const auto title = progressTitle ("1.2.0");
    // Once bytes are reported the partial file exists, which gives the later check for its removal
    // a meaning.
    ASSERT_TRUE (pumpUntil ([&] { return receiving (title); }, 10000));
    ASSERT_TRUE (installerFor ("1.2.0").existsAsFile());

    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pressAlertButton (*alertTitled (title), utf8 ("İptal")));
    ASSERT_TRUE (updaterIdle());
    // Far below the 10 s after which the framework would kill the thread.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
    EXPECT_EQ (warningText(), juce::String());
    EXPECT_TRUE (visibleAlerts().empty());
    EXPECT_FALSE (installerFor ("1.2.0").exists());
    EXPECT_FALSE (lumo::updateBusy);
    EXPECT_TRUE (openedPaths().isEmpty());

    // A new check can start at once.
    serveManifest ("1.1.27", "ab");
    lumo::startUpdateCheck (true);
    // Read without pumping: startUpdateCheck() itself must set the flag.
    EXPECT_TRUE (lumo::updateBusy);
}

TEST_F (DownloadTest, ShutdownDuringADownloadRemovesThePartialFile)
{
    LocalHttpServer::Route slow;
    slow.body = bytes (100000);
    slow.bytesPerSecond = 200;
    server.setRoute ("/setup.exe", slow);
    accept ("1.2.0", digestOf (slow.body));
    ASSERT_TRUE (pumpUntil ([&] { return receiving (progressTitle ("1.2.0")); }, 10000));
    ASSERT_TRUE (installerFor ("1.2.0").existsAsFile());

    const auto start = juce::Time::getMillisecondCounter();
    // The next two checks follow without pumping, so the thread must have ended and the partial
    // file must be gone when this call returns.
    lumo::stopUpdater (3000);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
    EXPECT_FALSE (lumo::updaterHasWork());
    EXPECT_FALSE (installerFor ("1.2.0").exists());
    // Lets messages that the stopped download left behind arrive; none of them may open a box or
    // quit the program.
    pumpFor (200);
    EXPECT_TRUE (visibleAlerts().empty());
    EXPECT_EQ (app->quitRequests, 0);
}

TEST_F (DownloadTest, HostileVersionsLandInTheTemporaryFolderAndRunNothingElse)
{
    const auto body = bytes (3000);
    serveInstaller (body);
    const auto version = utf8 ("1.2$(touch PWNED)`touch PWNED2`; touch PWNED3 'a' \"b\" /../..\\x");
    accept (version, digestOf (body));
    ASSERT_TRUE (updaterIdle());
    const auto opened = openedPaths();
    ASSERT_EQ (opened.size(), 1);
    const juce::File installer (opened[0]);
    EXPECT_EQ (installer.getParentDirectory(), tempFolder);
    // Letters, digits and dots stay; spaces, quotes, slashes and shell signs are dropped. The tail
    // 'a' "b" /../..\x thus becomes ab....x.
    EXPECT_EQ (installer.getFileName(), "Velkoran-plexa-studio-Setup-1.2touchPWNEDtouchPWNED2touchPWNED3ab....x.exe");
    // A shell that ran part of the version would create these files in its working directory, so
    // the likely folders are searched.
    for (const auto& folder : { tempFolder, juce::File::getCurrentWorkingDirectory(), scratch })
        for (auto* name : { "PWNED", "PWNED2", "PWNED3" })
            EXPECT_FALSE (folder.getChildFile (name).exists()) << folder.getFullPathName() << " " << name;
    EXPECT_EQ (app->quitRequests, 1);
}

TEST_F (DownloadTest, AStartThatDidNotHappenKeepsTheFileAndTheProgram)
{
    standIns.getChildFile ("xdg-open").deleteFile();
    setenv ("PATH", standIns.getFullPathName().toRawUTF8(), 1);
    const auto body = bytes (3000);
    serveInstaller (body);
    accept ("1.2.0", digestOf (body));
    ASSERT_TRUE (updaterIdle());
    const auto installer = installerFor ("1.2.0");
    EXPECT_EQ (warningText(), utf8 ("Kurulum başlatılamadı: ") + installer.getFullPathName());
    // Unlike after a failed download the file stays, and the warning names its path.
    EXPECT_TRUE (installer.existsAsFile());
    EXPECT_EQ (app->quitRequests, 0);
    EXPECT_FALSE (lumo::updateBusy);
}
} // namespace
} // namespace plexa::test
