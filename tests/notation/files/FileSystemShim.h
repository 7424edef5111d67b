#pragma once

// Runs a test of this program in a child with the stand-in file system of
// FileSystemShim.c preloaded.

#include "tests/support/ChildProcess.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace plexa::test
{

// A child run of this test program with the stand-in file system of
// FileSystemShim.c preloaded, for the files of the folder, running the named
// test (disabled in ordinary runs). It passes when that test passed and reports
// how many calls the stand-in answered, which proves that it ran under it.
struct ShimRun
{
    int exitCode = -1;
    long answered = -1;
};

inline ShimRun underShim (const char* mode, const juce::File& folder, const char* test)
{
    const auto report = juce::File::createTempFile ("shim-report");
    ShimRun run;
    run.exitCode = inChild ([&]
    {
        ::setenv ("LD_PRELOAD", PLEXA_FILE_SYSTEM_SHIM, 1);
        ::setenv ("PLEXA_SHIM", mode, 1);
        ::setenv ("PLEXA_SHIM_PATH_PART", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("PLEXA_SHIM_REPORT", report.getFullPathName().toRawUTF8(), 1);
        const std::string filter = std::string ("--gtest_filter=UnderAMisbehavingFileSystem.DISABLED_") + test;
        const char* arguments[] = { "notation_tests", "--gtest_also_run_disabled_tests", filter.c_str(), nullptr };
        ::execv ("/proc/self/exe", const_cast<char* const*> (arguments));
        return 127;
    });
    if (report.existsAsFile())
        run.answered = report.loadFileAsString().getLargeIntValue();
    report.deleteFile();
    return run;
}

// In the child: what the stand-in answered goes to the report.
inline void reportShimCalls()
{
    const auto calls = reinterpret_cast<long (*)()> (::dlsym (RTLD_DEFAULT, "plexa_shim_calls"));
    if (const char* report = std::getenv ("PLEXA_SHIM_REPORT"); report != nullptr && calls != nullptr)
        juce::File (report).replaceWithText (juce::String ((juce::int64) calls()));
}

inline juce::File shimFolder()
{
    const char* folder = std::getenv ("PLEXA_SHIM_PATH_PART");
    return folder != nullptr ? juce::File (folder) : juce::File();
}

} // namespace plexa::test
