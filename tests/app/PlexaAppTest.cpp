/*
 * Takes the application object through start and shutdown inside the test process and checks what
 * shows from outside: names, main window, default look, helper connection and translated dialog
 * texts. The fixture installs JUCE's factory pointer, then builds the app, and undoes both in
 * reverse. It never starts the app: a test that calls initialise() also calls shutdown() itself.
 * The window is looked up in JUCE's desktop-wide list of top-level windows, so its presence or
 * absence is seen independently of the app object.
 */
#include "app/PlexaApp.h"

#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"

namespace plexa::test
{
namespace
{

// JUCE takes a non-null createInstance as the sign of a standalone program, so what counts here is
// the function's address, not its result.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

// The framework expects an application object only in a program started as one:
// pretend to be one for the life of the test's application object.
class PlexaAppTest : public PlexaComponentTest
{
protected:
    void SetUp() override
    {
        PlexaComponentTest::SetUp();
        // Has to come before the constructor below, because JUCE's application base asserts there
        // that the program is a standalone one.
        juce::JUCEApplicationBase::createInstance = &noApplication;
        app = std::make_unique<PlexaApp>();
    }

    void TearDown() override
    {
        // The app goes while the pointer is still set, and the pointer goes before later tests run
        // in this process. The base class deletes the settings file last, after the app can no
        // longer write to it.
        app.reset();
        juce::JUCEApplicationBase::createInstance = nullptr;
        PlexaComponentTest::TearDown();
    }

    // Null before initialise() and after shutdown(). The cast passes over other top-level windows,
    // and the caller does not own the result.
    static juce::DocumentWindow* mainWindow()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<PlexaApp::Window*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return window;
        return nullptr;
    }

    std::unique_ptr<PlexaApp> app;
};

// Asks without initialise(), so these answers must hold before there is any window.
TEST_F (PlexaAppTest, NamesItselfAndAllowsSeveralCopies)
{
    EXPECT_EQ (app->getApplicationName(), "Velkoran Plexa Studio");
    EXPECT_EQ (app->getApplicationVersion(), "1.1.27");
    EXPECT_TRUE (app->moreThanOneInstanceAllowed());
}

// The helper connection that made the close request's atoms ends at the start, while the
// framework's X11 library is loaded, and leaves nothing for the exit.
TEST_F (PlexaAppTest, TheCloseRequestHelperIsClosedOnceTheWindowSystemIsOpen)
{
    // Open from construction on, since nothing has been initialised yet.
    EXPECT_TRUE (app->closeRequestAtoms().isOpen());
    app->initialise ({});
    EXPECT_FALSE (app->closeRequestAtoms().isOpen());
    app->shutdown();
}

TEST_F (PlexaAppTest, OpensOneWindowDrawnWithTheLookAndTearsBothDown)
{
    // Makes sure that the window found further down is the one initialise() opened.
    ASSERT_EQ (mainWindow(), nullptr);
    app->initialise ({});

    auto* look = dynamic_cast<lumo::DarkLook*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (look, nullptr);

    auto* window = mainWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Velkoran Plexa Studio 1.1.27");
    EXPECT_EQ (window->getBackgroundColour().getARGB(), 0xff0f172au);
    // The mask below drops other style bits, so extra flags do no harm, but all five of these must
    // be set.
    const int titleBarFlags = juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable
                              | juce::ComponentPeer::windowHasMinimiseButton
                              | juce::ComponentPeer::windowHasMaximiseButton
                              | juce::ComponentPeer::windowHasCloseButton;
    EXPECT_EQ (window->getDesktopWindowStyleFlags() & titleBarFlags, titleBarFlags);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (&window->getLookAndFeel(), look);

    // Centred on the screen it opened on; a few pixels of frame either way.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds()))
    {
        // The user area leaves out task bars and the like. An offset of 40 on an axis passes and
        // 41 fails; with no display found, the check is skipped.
        const auto offset = window->getScreenBounds().getCentre() - display->userArea.getCentre();
        EXPECT_LE (std::abs (offset.x), 40) << window->getScreenBounds().toString();
        EXPECT_LE (std::abs (offset.y), 40) << window->getScreenBounds().toString();
    }

    // The lower limits are also the smallest size at which the layout tests resize the component.
    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1100);
    EXPECT_EQ (constrainer->getMinimumHeight(), 700);
    EXPECT_EQ (constrainer->getMaximumWidth(), 10000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 10000);

    auto* content = dynamic_cast<PlexaComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    // This is the size of the content alone; the native frame comes on top of it.
    EXPECT_EQ (content->getWidth(), 1440);
    EXPECT_EQ (content->getHeight(), 900);
    // Resized through the native border only: no corner to drag.
    for (auto* child : window->getChildren())
        EXPECT_EQ (dynamic_cast<juce::ResizableCornerComponent*> (child), nullptr);

    // A SafePointer turns null when its component is deleted, so it can be asked after shutdown(),
    // when `content` would dangle.
    const juce::Component::SafePointer<PlexaComponent> watched (content);
    app->shutdown();
    EXPECT_EQ (watched.getComponent(), nullptr);
    EXPECT_EQ (mainWindow(), nullptr);
    EXPECT_EQ (dynamic_cast<lumo::DarkLook*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// Every text a component tree shows: button texts and tooltips, labels, list entries.
juce::StringArray shownTexts (juce::Component& root)
{
    juce::StringArray texts;
    // A named std::function, because a lambda cannot call itself by name. It captures by reference
    // and is used only within this call.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* button = dynamic_cast<juce::Button*> (&c))
            texts.addArray ({ button->getButtonText(), button->getTooltip() });
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            texts.add (label->getText());
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            for (int i = 0; i < box->getNumItems(); ++i)
                texts.add (box->getItemText (i));
        // Hidden children are walked too, so a text counts even if its widget is not visible at
        // the moment.
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    texts.removeEmptyStrings();
    return texts;
}

// Where the desktop offers no file dialog the framework shows its own, and its texts
// come from the program's translations, from the start to the shutdown.
TEST_F (PlexaAppTest, TheFrameworksOwnFileDialogAndItsQuestionSpeakTurkish)
{
    // Yields only an unused name; the next line makes a directory of it.
    const auto folder = juce::File::createTempFile ("dialog-texts");
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = folder.getChildFile ("Vals.zsng");
    ASSERT_TRUE (existing.replaceWithText ("ZSNG1\n"));
    app->initialise ({});

    struct Row
    {
        const char* dialog;
        int flags;
        juce::StringArray shown;
    };
    const Row rows[] = {
        { "save", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
          { utf8 ("Kaydet"), utf8 ("İptal"), utf8 ("Yeni Klasör"), "dosya:", utf8 ("Üst klasöre çık"),
            utf8 ("Ev klasörü"), utf8 ("Masaüstü") } },
        { "open", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
          { utf8 ("Aç"), utf8 ("İptal"), "dosya:", utf8 ("Üst klasöre çık") } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.dialog);
        // The box keeps a reference to the browser, so the browser is declared first and destroyed
        // last.
        juce::FileBrowserComponent browser (row.flags, existing, nullptr, nullptr);
        juce::FileChooserDialogBox box ("song", {}, browser, true, juce::Colours::black);
        const auto texts = shownTexts (box);
        for (const auto& text : row.shown)
            EXPECT_TRUE (texts.contains (text)) << text << " not in: " << texts.joinIntoString (" | ");
        // Matches whole entries, not parts: only a text that is exactly "Save" fails here, which
        // is what an untranslated button would give.
        for (const char* english : { "Save", "Open", "Cancel", "New Folder", "file:", "Home folder" })
            EXPECT_FALSE (texts.contains (english)) << english;
    }

    // Saving over an existing file asks first.
    {
        // The file exists on disk and is preselected, so saving has something to overwrite.
        juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode
                                                | juce::FileBrowserComponent::canSelectFiles,
                                            existing, nullptr, nullptr);
        // The `true` makes the box ask before it overwrites a file.
        juce::FileChooserDialogBox box ("song", {}, browser, true, juce::Colours::black);
        juce::TextButton* save = nullptr;
        // The button is found by its translated text, so without the translation `save` stays null
        // and the test stops below.
        for (auto* child : box.getContentComponent()->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == utf8 ("Kaydet"))
                save = button;
        ASSERT_NE (save, nullptr);
        // triggerClick() only posts a message. The question can appear only once messages are
        // pumped, hence the wait.
        save->triggerClick();
        juce::AlertWindow* question = nullptr;
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    question = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
                                    return question != nullptr;
                                }, 10000));
        // The failed expectation above would not end the test, and the lines below dereference the
        // pointer.
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "Dosya zaten var");
        const auto texts = shownTexts (*question);
        EXPECT_TRUE (texts.contains (utf8 ("Üzerine Yaz"))) << texts.joinIntoString (" | ");
        EXPECT_TRUE (texts.contains (utf8 ("İptal"))) << texts.joinIntoString (" | ");
        question->triggerButtonClick (utf8 ("İptal"));
        // Waits until the question has closed, because the box and the browser are destroyed at
        // the end of this block.
        EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 10000));
    }
    // Its message keeps the place of the path.
    EXPECT_EQ (TRANS ("There's already a file called: FLNM").replace ("FLNM", "/a/b.zsng"),
               "Bu adda bir dosya zaten var: /a/b.zsng");

    app->shutdown();
    // With the program's translations gone, TRANS gives back its own key.
    EXPECT_EQ (TRANS ("Cancel"), "Cancel");
    folder.deleteRecursively();
}

} // namespace
} // namespace plexa::test
