/*
 * Starts the application object inside the test process on simulated ports and hands it argument
 * lists, then looks at the component in its main window. SetUp builds and initialises the
 * application, so the window exists before a test body runs, and TearDown undoes those steps in
 * reverse. Arguments are acted on synchronously, so the results are checked without pumping
 * messages.
 */
#include "app/PlexaApp.h"

#include "tests/app/PlexaComponentFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SimulatedPorts.h"

namespace plexa::test
{
namespace
{

// The simulated build's application object inside this process.
class PlexaAppCommandLine : public PlexaComponentTest
{
protected:
    void SetUp() override
    {
        PlexaComponentTest::SetUp();
        ASSERT_TRUE (folder.createDirectory());
        // Must be set before the application object is constructed: a non-null function is how the
        // framework recognises a standalone application, and its result is not needed here.
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        app = std::make_unique<PlexaApp> ([] { return std::make_shared<SimulatedPorts>(); });
        app->initialise ({});
    }

    void TearDown() override
    {
        app->shutdown();
        app.reset();
        juce::JUCEApplicationBase::createInstance = nullptr;
        folder.deleteRecursively();
        PlexaComponentTest::TearDown();
    }

    // Null when no main window is open or its content is of another type, so callers assert on the
    // result first.
    static PlexaComponent* mainComponent()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = dynamic_cast<PlexaApp::Window*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                return dynamic_cast<PlexaComponent*> (window->getContentComponent());
        return nullptr;
    }

    std::unique_ptr<PlexaApp> app;
    // This only picks an unused name; SetUp creates the directory.
    juce::File folder = juce::File::createTempFile ("app-cmdline");
};

TEST_F (PlexaAppCommandLine, TheWindowReachesTheSimulatedDevice)
{
    auto* c = mainComponent();
    ASSERT_NE (c, nullptr);
    ASSERT_EQ (c->ports.size(), 1);
    EXPECT_EQ (c->ports[0].name, SimulatedPorts::simulatedPortName);
}

TEST_F (PlexaAppCommandLine, AnAbsoluteSongPathOpensTheSongInTheWindow)
{
    const auto song = folder.getChildFile ("Vals.zsng");
    ASSERT_TRUE (song.replaceWithText ("ZSNG1\nname=Vals\nmeter=3/4\n[MainA] C D\n[MainB] F\n"));
    auto* c = mainComponent();
    ASSERT_NE (c, nullptr);

    // The absolute path is the one argument that opens anything here; the relative name before it
    // and the words after it must not disturb that.
    app->actOnCommandLine ({ "relative.zsng", song.getFullPathName(), "--diag", "a", "b" });

    {
        const juce::ScopedLock sl (c->arr.lock);
        ASSERT_EQ (c->arr.sections.size(), 2u);
        EXPECT_EQ (c->arr.sections[1].name, "MainB");
    }
    EXPECT_EQ (c->songNameEditor.getText(), "Vals");
    EXPECT_EQ (c->tabs.getCurrentTabIndex(), 1);
    EXPECT_FALSE (folder.getChildFile ("hang_report.txt").exists());
}

TEST_F (PlexaAppCommandLine, ArgumentsThatNameNothingLeaveTheWindowEmpty)
{
    auto* c = mainComponent();
    ASSERT_NE (c, nullptr);

    // The folder is an absolute path too, but a directory and not a song, and the last --diag has
    // no words after it.
    app->actOnCommandLine ({ "--DIAG", "a", "b", folder.getFullPathName(), "--diag" });

    const juce::ScopedLock sl (c->arr.lock);
    EXPECT_TRUE (c->arr.sections.empty());
}

} // namespace
} // namespace plexa::test
