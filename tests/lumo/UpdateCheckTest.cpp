/*
 * Runs update checks against a local HTTP server. Some tests call fetchManifest() directly and
 * look at the request or the error text; others run a whole check and look at the box it opens, or
 * cover timing, shutdown and the menu on the status line. The installed version is 1.1.27
 * throughout, and the manifests are newer, equal or older than that. The globals
 * lumo::declinedVersion and lumo::updateBusy carry over from one check to the next, and an open
 * box stays until it is closed, so tests with several rounds must reset both.
 */
#include "tests/lumo/UpdaterFixture.h"

#include "lumo/UpdateManifest.h"

namespace plexa::test
{
namespace
{
using CheckTest = UpdaterTest;

TEST_F (CheckTest, RequestsTheManifestPastEveryCache)
{
    serveManifest ("1.2.0", "ab");
    auto info = lumo::fetchManifest();
    EXPECT_TRUE (info.ok) << info.error;
    EXPECT_EQ (info.version, "1.2.0");

    // This address already has a query, so the added parameter must be joined with "&" instead of
    // "?".
    pointOverrideAt (server.url ("/manifest.json?channel=beta"));
    info = lumo::fetchManifest();
    EXPECT_TRUE (info.ok) << info.error;

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2u);
    // In a wildcard pattern "?" stands for one character of any kind, so the pattern alone doesn't
    // prove a question mark.
    EXPECT_TRUE (requests[0].target.matchesWildcard ("/manifest.json?t=1*", false)) << requests[0].target;
    EXPECT_TRUE (requests[1].target.matchesWildcard ("/manifest.json?channel=beta&t=1*", false)) << requests[1].target;
    // Closes that gap for the second request: after the first "?" there may be no other.
    EXPECT_FALSE (requests[1].target.fromFirstOccurrenceOf ("?", false, false).containsChar ('?'));
    for (const auto& request : requests)
    {
        EXPECT_EQ (request.headers.getValue ("Cache-Control", {}), "no-cache");
        EXPECT_EQ (request.headers.getValue ("Pragma", {}), "no-cache");
    }
}

TEST_F (CheckTest, FailedFetchesEndInTheirTexts)
{
    // Two texts keep the causes apart: no answer from the server at all, or an answer that can't
    // be used.
    const auto unreachable = utf8 ("Güncelleme sunucusuna ulaşılamadı.");
    const auto unreadable = utf8 ("Güncelleme bilgisi alınamadı.");
    server.setText ("/error", "<html>Server Error</html>", 500);
    server.setText ("/not-json", "version=1.2.0");
    // Well-formed, but with an empty address. It gets a text of its own instead of the one for
    // unreadable replies.
    server.setText ("/incomplete", manifestJson ("1.2.0", {}));
    LocalHttpServer::Route huge;
    huge.body = bytes (2 * 1024 * 1024);
    server.setRoute ("/huge", huge);
    LocalHttpServer::Route moved;
    // The redirect leads to the good manifest, so this case must end in a usable entry.
    moved.status = 302;
    moved.redirectTo = server.url ("/manifest.json");
    server.setRoute ("/moved", moved);
    serveManifest ("1.2.0", "ab");

    struct Case
    {
        juce::String address;
        juce::String error; // empty: a usable entry
    };
    // "/missing" has no route on the server.
    const Case cases[] = {
        { server.url ("/error"), unreadable },
        { server.url ("/missing"), unreadable },
        { server.url ("/not-json"), unreadable },
        { server.url ("/huge"), unreadable },
        { server.url ("/incomplete"), utf8 ("Güncelleme bilgisi eksik.") },
        { server.url ("/moved"), {} },
        { refusedAddress(), unreachable },
    };
    for (const auto& c : cases)
    {
        pointOverrideAt (c.address);
        const auto info = lumo::fetchManifest();
        // A usable entry and an empty error text go together; the table needs no separate field
        // for the result.
        EXPECT_EQ (info.ok, c.error.isEmpty()) << c.address;
        EXPECT_EQ (info.error, c.error) << c.address;
    }
}

TEST_F (CheckTest, AServerThatNeverAnswersTimesOut)
{
    LocalHttpServer::Route silent;
    silent.neverAnswer = true;
    server.setRoute ("/silent", silent);
    pointOverrideAt (server.url ("/silent"));
    const auto start = juce::Time::getMillisecondCounter();
    const auto info = lumo::fetchManifest();
    // A time-out gives the same text as a refused connection.
    EXPECT_EQ (info.error, utf8 ("Güncelleme sunucusuna ulaşılamadı."));
    // The 8000 ms time-out, not a shorter one.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 7000u);
}

// What a user sees after one check, automatic or manual.
struct Outcome
{
    juce::String title;   // empty: no box
    juce::String message;
    juce::StringArray buttons;
};

// Runs a check to its end and reads the box it left open. No box gives an Outcome with empty
// fields, which the tables write as {}. The box stays open, so callers can go on to press its
// buttons or must close it.
Outcome boxAfterCheck (bool manual)
{
    EXPECT_TRUE (UpdaterTest::runCheck (manual));
    // The box may open shortly after the check has ended.
    pumpFor (100);
    const auto alerts = visibleAlerts();
    if (alerts.empty())
        return {};
    EXPECT_EQ (alerts.size(), 1u);
    return { alerts[0]->getName(), alertMessage (*alerts[0]), alertButtons (*alerts[0]) };
}

void closeBoxes()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // The boxes go away through the message loop; without pumping, the next round could still
    // count the old one.
    pumpUntil ([] { return visibleAlerts().empty(); });
}

TEST_F (CheckTest, EachOutcomeShowsItsBoxOnlyWhereItShould)
{
    const auto offer = utf8 ("Velkoran güncellemesi");
    const auto update = utf8 ("Güncelleme");
    const auto offerText = utf8 ("Yeni sürüm hazır: 1.2.0   (kurulu: 1.1.27)\n\nGüncelleme indirilecek, doğrulanacak ve "
                                 "kurulacak; uygulama kapanıp yeniden açılır.");
    const juce::StringArray offerButtons { utf8 ("Güncelle"), "Daha sonra" };

    struct Case
    {
        const char* what;
        juce::String manifest;
        juce::String declined;
        bool manual;
        Outcome expected;
    };
    const Case cases[] = {
        { "newer, automatic", manifestJson ("1.2.0", "http://h/s"), {}, false, { offer, offerText, offerButtons } },
        { "newer, manual", manifestJson ("1.2.0", "http://h/s"), {}, true, { offer, offerText, offerButtons } },
        { "declined, automatic", manifestJson ("1.2.0", "http://h/s"), "1.2.0", false, {} },
        { "declined, manual", manifestJson ("1.2.0", "http://h/s"), "1.2.0", true, { offer, offerText, offerButtons } },
        { "other declined, automatic", manifestJson ("1.2.0", "http://h/s"), "1.1.30", false, { offer, offerText, offerButtons } },
        { "same, automatic", manifestJson ("1.1.27.0", "http://h/s"), {}, false, {} },
        { "same, manual", manifestJson ("1.1.27", "http://h/s"), {}, true,
          { update, utf8 ("Sürüm güncel: 1.1.27"), { "OK" } } },
        { "older, manual", manifestJson ("1.1.9", "http://h/s"), {}, true, { update, utf8 ("Sürüm güncel: 1.1.27"), { "OK" } } },
        { "error, automatic", "no json", {}, false, {} },
        { "error, manual", "no json", {}, true, { update, utf8 ("Güncelleme bilgisi alınamadı."), { "OK" } } },
        { "incomplete, manual", manifestJson ("1.2.0", {}), {}, true, { update, utf8 ("Güncelleme bilgisi eksik."), { "OK" } } },
    };
    for (const auto& c : cases)
    {
        server.setText ("/manifest.json", c.manifest);
        // Set anew in each round, so that nothing an earlier round left in this global decides the
        // next one.
        lumo::declinedVersion = c.declined;
        const auto seen = boxAfterCheck (c.manual);
        EXPECT_EQ (seen.title, c.expected.title) << c.what;
        EXPECT_EQ (seen.message, c.expected.message) << c.what;
        EXPECT_EQ (seen.buttons, c.expected.buttons) << c.what;
        // The flag is already cleared while the box is still open.
        EXPECT_FALSE (lumo::updateBusy) << c.what;
        closeBoxes();
    }

    // An unreachable server, for a manual check.
    pointOverrideAt (refusedAddress());
    const auto seen = boxAfterCheck (true);
    EXPECT_EQ (seen.title, update);
    EXPECT_EQ (seen.message, utf8 ("Güncelleme sunucusuna ulaşılamadı."));
}

TEST_F (CheckTest, TheOfferCarriesTheNotesBetweenEmptyLines)
{
    serveManifest ("1.2.0", "ab", utf8 ("Düzeltmeler:\n- akor listesi"));
    const auto seen = boxAfterCheck (true);
    // With notes there is an empty line before and after them; without notes a single empty line
    // separates the two sentences, as in the table above.
    EXPECT_EQ (seen.message, utf8 ("Yeni sürüm hazır: 1.2.0   (kurulu: 1.1.27)\n\nDüzeltmeler:\n- akor listesi\n\n"
                                   "Güncelleme indirilecek, doğrulanacak ve kurulacak; uygulama kapanıp yeniden açılır."));
    auto* box = alertTitled (utf8 ("Velkoran güncellemesi"));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
}

TEST_F (CheckTest, DecliningSilencesTheAutomaticCheckForThatVersionOnly)
{
    serveManifest ("1.2.0", "ab");
    boxAfterCheck (false);
    auto* box = alertTitled (utf8 ("Velkoran güncellemesi"));
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (pressAlertButton (*box, "Daha sonra"));
    ASSERT_TRUE (pumpUntil ([] { return visibleAlerts().empty(); }));
    // Declining stores the offered version, which the next automatic check compares with the
    // manifest.
    EXPECT_EQ (lumo::declinedVersion, "1.2.0");
    EXPECT_FALSE (lumo::updateBusy);

    // Same manifest as before, so the stored version is the reason for the silence.
    EXPECT_EQ (boxAfterCheck (false).title, juce::String());
    // A manual check offers it again; Escape counts as "Daha sonra".
    boxAfterCheck (true);
    box = alertTitled (utf8 ("Velkoran güncellemesi"));
    ASSERT_NE (box, nullptr);
    // Cleared so that the check after the key press can succeed only if Escape stores the version
    // again.
    lumo::declinedVersion = {};
    // The key goes to the native window, which is there only while the box is on the desktop.
    ASSERT_NE (box->getPeer(), nullptr);
    box->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([] { return visibleAlerts().empty(); }));
    EXPECT_EQ (lumo::declinedVersion, "1.2.0");

    // A newer version than the declined one is offered by the automatic check.
    serveManifest ("1.2.1", "ab");
    // 1.2.0 is still stored as declined, and 1.2.1 differs from it.
    EXPECT_EQ (boxAfterCheck (false).title, utf8 ("Velkoran güncellemesi"));
}

TEST_F (CheckTest, ACheckWhileOneRunsShowsNothing)
{
    LocalHttpServer::Route silent;
    silent.neverAnswer = true;
    server.setRoute ("/silent", silent);
    pointOverrideAt (server.url ("/silent"));

    lumo::startUpdateCheck (false);
    ASSERT_TRUE (lumo::updateBusy);
    // Once the request has arrived, the first check is surely under way and will hang there.
    ASSERT_TRUE (pumpUntil ([this] { return server.requests().size() == 1; }));
    lumo::startUpdateCheck (true);
    // The menu entry is a second way into a manual check and must respect the running one as well.
    lumo::handleManualCheckMenuResult (1);
    // Time for a second request or a box to turn up before both are ruled out.
    pumpFor (300);
    EXPECT_EQ (server.requests().size(), 1u);
    EXPECT_TRUE (visibleAlerts().empty());
}

TEST_F (CheckTest, ShutdownStopsACheckWaitingForItsServer)
{
    LocalHttpServer::Route silent;
    silent.neverAnswer = true;
    server.setRoute ("/silent", silent);
    pointOverrideAt (server.url ("/silent"));

    lumo::startUpdateCheck (true);
    // The check must already be waiting for its reply, or the stop would not be tested against a
    // blocked read.
    ASSERT_TRUE (pumpUntil ([this] { return server.requests().size() == 1; }));
    const auto start = juce::Time::getMillisecondCounter();
    lumo::stopUpdater (5000);
    // Well inside the 8 s the server would keep it waiting.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 6000u);
    EXPECT_FALSE (lumo::updaterHasWork());
    // Stopping also clears the flag, without any pumping in between.
    EXPECT_FALSE (lumo::updateBusy);
    // A result that the stopped check had still posted would open its box now.
    pumpFor (300);
    EXPECT_TRUE (visibleAlerts().empty());
}

TEST_F (CheckTest, AScheduledCheckRunsOnceAfterItsDelayUnlessStopped)
{
    serveManifest ("1.1.27", "ab");
    lumo::scheduleAutoCheck (200);
    ASSERT_TRUE (pumpUntil ([this] { return server.requests().size() == 1; }));
    // Let the first check finish, so that the second schedule isn't turned away by a check still
    // running.
    ASSERT_TRUE (updaterIdle());

    lumo::scheduleAutoCheck (200);
    lumo::stopUpdater (1000);
    // Three times the delay: a timer that survived the stop would have fired by now and raised the
    // count to 2.
    pumpFor (600);
    EXPECT_EQ (server.requests().size(), 1u);
}

// A window holding a label, as the status line sits in the main window.
struct LabelWindow
{
    LabelWindow()
    {
        holder.setSize (400, 100);
        label.setBounds (0, 60, 400, 30);
        holder.addAndMakeVisible (label);
        // Creates the native window whose peer click() sends its events to; without it getPeer()
        // gives null.
        holder.addToDesktop (0);
        holder.setVisible (true);
    }

    void click (const juce::ModifierKeys& button)
    {
        auto* peer = holder.getPeer();
        // In the holder's coordinates. The label covers y from 60 to 90, so y = 75 hits its
        // middle.
        const juce::Point<float> at (100.0f, 75.0f);
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, button, 0.0f, 0.0f, now);
        // No button is held any more, which makes this the release that completes the click, 20 ms
        // after the press.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f, now + 20);
    }

    juce::Component holder;
    juce::Label label;
};

// An open popup menu is a desktop component of its own, so a rise in this count shows that one
// appeared.
int desktopWindows()
{
    return juce::Desktop::getInstance().getNumComponents();
}

TEST_F (CheckTest, ARightClickOnTheStatusLineOffersAManualCheck)
{
    LabelWindow window;
    lumo::attachManualCheck (window.label);
    EXPECT_EQ (window.label.getTooltip(), utf8 ("Sağ tık: güncellemeleri denetle"));

    const int before = desktopWindows();
    window.click (juce::ModifierKeys::leftButtonModifier);
    // Waits before comparing, so that a menu wrongly opened by the left button would be counted.
    pumpFor (100);
    EXPECT_EQ (desktopWindows(), before);
    window.click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (pumpUntil ([before] { return desktopWindows() > before; }, 2000)) << "no menu appeared";
    juce::PopupMenu::dismissAllActiveMenus();
    pumpFor (100);

    // The entries are read from a freshly built menu, not from the one shown above.
    const auto menu = lumo::manualCheckMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    // This id is what a choice in the menu returns, and handleManualCheckMenuResult() starts a
    // check for it. 0 means that the menu was closed without a choice.
    EXPECT_EQ (items.getItem().itemID, 1);
    EXPECT_EQ (items.getItem().text, utf8 ("Güncellemeleri denetle (sürüm 1.1.27)"));
    EXPECT_TRUE (items.getItem().isEnabled);
    EXPECT_FALSE (items.getItem().isTicked);
    EXPECT_FALSE (items.next());

    serveManifest ("1.1.27", "ab");
    lumo::handleManualCheckMenuResult (0);
    EXPECT_FALSE (lumo::updateBusy);
    lumo::handleManualCheckMenuResult (1);
    EXPECT_TRUE (lumo::updateBusy);
    ASSERT_TRUE (updaterIdle());
    // The served version equals the installed one, and as a manual check it still reports that in
    // a box.
    EXPECT_NE (alertTitled (utf8 ("Güncelleme")), nullptr);

    // A label that already has a tooltip keeps it.
    juce::Label other;
    other.setTooltip ("Durum");
    lumo::attachManualCheck (other);
    EXPECT_EQ (other.getTooltip(), "Durum");
}
} // namespace
} // namespace plexa::test
