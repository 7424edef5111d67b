#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Every test process gets a HOME of its own below TMPDIR, so that settings,
// hang reports and caches never reach a real user's files, however it is started.
class ScratchHome
{
public:
    ScratchHome()
    {
        const char* tmp = std::getenv ("TMPDIR");
        std::string pattern = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/plexa-test-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
            return;
        folder = pattern;
        setenv ("HOME", folder.c_str(), 1);
    }

    ~ScratchHome()
    {
        std::error_code ignored;
        if (! folder.empty())
            std::filesystem::remove_all (folder, ignored);
    }

    bool ready() const { return ! folder.empty(); }

private:
    std::string folder;
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    ScratchHome home;
    if (! home.ready())
    {
        std::fprintf (stderr, "cannot make a scratch HOME below TMPDIR\n");
        return 1;
    }
    // JUCE installs its quiet X error handlers only in a standalone application;
    // without them any pop-up on a bare X server (no window manager) kills the
    // process with BadAtom. Claiming to be one, with no application object, is enough.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    // The test thread is the message thread for the whole run.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
