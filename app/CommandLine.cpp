/*
 * Turns the argument list into a single request by walking it from the front and returning at the
 * first argument that qualifies: a diagnostic flag with at least two arguments after it, or the
 * absolute path of an existing file. Each argument loses its quotes and outer blanks before it is
 * tested. A list without a match gives back the default request, which asks for nothing.
 */
#include "app/CommandLine.h"

#include <limits>

namespace plexa
{
namespace
{
const char* const diagFlag = "--diag";

juce::String withoutQuotes (const juce::String& argument)
{
    return argument.unquoted();
}

int diagSeconds (const juce::StringArray& arguments, int index)
{
    if (index >= arguments.size())
        return defaultDiagSeconds;
    const int seconds = leadingInteger (arguments[index]);
    // Zero, negative and non-numeric text all end up here: "abc" reads as 0 and gives 14, while
    // "20" gives 20.
    return seconds < 1 ? defaultDiagSeconds : seconds;
}

bool namesExistingFile (const juce::String& path)
{
    // Only an absolute path may reach the File constructor, which asserts on a relative one.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}
} // namespace

int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    // One past the largest int, so the magnitude of the smallest one still fits: "-2147483648"
    // negates exactly, while "2147483648" is cut to 2147483647 by the final clamp.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        // Stops growing once past the int range, so no length of digits overflows.
        magnitude = juce::jmin (limit, magnitude * 10 + (juce::int64) (p.getAndAdvance() - '0'));
    }

    const juce::int64 value = negative ? -magnitude : magnitude;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}

CommandLineRequest readCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    CommandLineRequest request;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto argument = withoutQuotes (arguments[i]).trim();

        // With fewer than two arguments after it the flag is passed over, and the walk goes on to
        // test the next one as a song path.
        if (argument == diagFlag && i + 2 < arguments.size())
        {
            request.action = CommandLineRequest::Action::diagnosticRun;
            request.song = workingDirectory.getChildFile (withoutQuotes (arguments[i + 1]));
            request.out = workingDirectory.getChildFile (withoutQuotes (arguments[i + 2]));
            request.seconds = diagSeconds (arguments, i + 3);
            return request;
        }

        if (namesExistingFile (argument))
        {
            request.action = CommandLineRequest::Action::openSong;
            request.song = juce::File (argument);
            return request;
        }
    }
    return request;
}

} // namespace plexa
