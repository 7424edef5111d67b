#include "lumo/UpdateManifest.h"
#include "notation/Utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace
{
using plexa::utf8;

TEST (CompareVersions, ComparesDottedPartsAsLeadingIntegers)
{
    struct Case
    {
        const char* a;
        const char* b;
        // Compared by equality, so the function must return exactly -1, 0 or 1 and not just a
        // value of the right sign.
        int expected;
    };
    // Parts are compared as numbers from left to right, and a missing part counts as 0. "1.2" is
    // below "1.10" because 2 is less than 10, although a text comparison would say the opposite.
    // "1.1.27-beta" equals "1.1.27" because reading the last part stops after 27.
    const Case cases[] = {
        { "1.1.28", "1.1.27", 1 },
        { "1.1.27", "1.1.27.0", 0 },
        { "1.10", "1.9", 1 },
        { "1.2", "1.10", -1 },
        { "2", "1.9.9", 1 },
        { "1.1.27-beta", "1.1.27", 0 },
        { "", "0", 0 },
        { "", "0.0.1", -1 },
        { "1..2", "1.0.2", 0 },        // an empty middle part counts as 0
        { " 1 . 2 ", "1.2", 0 },       // parts are trimmed
        { "1.x", "1.0", 0 },           // no leading integer: 0
        { "1.-1", "1.0", -1 },         // a sign belongs to the integer
        { "1.+3", "1.3", 0 },
        { "99999999999999999999999.1", "99999999999999999999998.1", 0 }, // saturates, never overflows
        { "1.1.27", "1.1.28", -1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (lumo::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign. A row with 0 has to stay 0 both ways, so each
        // table row also guards the symmetry of the comparison.
        EXPECT_EQ (lumo::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (ReadManifest, TakesTheEntryOfTheApplicationKey)
{
    // In a raw literal the \n stays a backslash and a letter, so it is the JSON parser that turns
    // it into a line break. The url therefore really ends in white space that has to be trimmed.
    const auto text = utf8 (R"({"apps": {
        "other": {"version": "9.9.9", "url": "http://x/o.exe"},
        "plexa-studio": {"version": "  1.2.0 ", "url": " https://h/p.exe\n", "sha256": " ABCdef0123 ",
                         "notes": "  Yeni:\n- düzeltmeler ", "extra": 5}}})");
    const auto info = lumo::readManifest (text, "plexa-studio");
    EXPECT_TRUE (info.ok);
    EXPECT_TRUE (info.error.isEmpty());
    EXPECT_EQ (info.version, "1.2.0");
    EXPECT_EQ (info.url, "https://h/p.exe");
    // The digest is trimmed and also put in lower case, the form in which JUCE writes its hex
    // digests. The notes below keep their blanks and line breaks untouched.
    EXPECT_EQ (info.sha256, "abcdef0123");
    EXPECT_EQ (info.notes, utf8 ("  Yeni:\n- düzeltmeler "));
}

TEST (ReadManifest, BadManifestsEndInTheirTexts)
{
    // The first text stands for a manifest that can't be parsed or has no object under "apps" and
    // the key. The second means that the entry was found but gave no usable version or url.
    const auto unreadable = utf8 ("Güncelleme bilgisi alınamadı.");
    const auto incomplete = utf8 ("Güncelleme bilgisi eksik.");
    const juce::String deep = juce::String::repeatedString ("[", 10000) + juce::String::repeatedString ("]", 10000);
    // Well-formed JSON whose entry has neither version nor url. If the nesting were accepted, the
    // result would be the "incomplete" text, so expecting the "unreadable" one proves that depth
    // itself is refused, before a recursive parser could run out of stack.
    const juce::String deepObject = "{\"apps\": {\"plexa-studio\": " + juce::String::repeatedString ("{\"a\":", 10000)
                                    + "1" + juce::String::repeatedString ("}", 10000) + "}}";
    struct Case
    {
        const char* what;
        juce::String text;
        juce::String error;
    };
    // An oversized number spoils the whole manifest, even in a field that isn't used: the row with
    // "n" has a good version and url, but its exponent 2222222222 is above the int limit of
    // 2147483647. An object, array or flag in place of a text counts as missing instead.
    const Case cases[] = {
        { "not JSON", "<html>404 Not Found</html>", unreadable },
        { "empty", "", unreadable },
        { "no apps", R"({"plexa-studio": {"version": "2", "url": "u"}})", unreadable },
        { "apps not an object", R"({"apps": [1, 2]})", unreadable },
        { "entry missing", R"({"apps": {"other": {"version": "2", "url": "u"}}})", unreadable },
        { "entry a text", R"({"apps": {"plexa-studio": "2.0"}})", unreadable },
        { "entry an array", R"({"apps": {"plexa-studio": ["2.0"]}})", unreadable },
        { "nested 10,000 deep", deep, unreadable },
        { "entry nested 10,000 deep", deepObject, unreadable },
        { "a number too long to hold", R"({"apps": {"plexa-studio": {"version": 123456789012345678901234, "url": "u"}}})", unreadable },
        { "an exponent too long to hold", R"({"apps": {"plexa-studio": {"version": "2", "url": "u", "n": 1.5e+2222222222}}})", unreadable },
        { "url missing", R"({"apps": {"plexa-studio": {"version": "2.0"}}})", incomplete },
        { "url empty", R"({"apps": {"plexa-studio": {"version": "2.0", "url": "  "}}})", incomplete },
        { "version missing", R"({"apps": {"plexa-studio": {"url": "http://h/x"}}})", incomplete },
        { "objects for texts", R"({"apps": {"plexa-studio": {"version": {}, "url": ["x"]}}})", incomplete },
        { "flags for texts", R"({"apps": {"plexa-studio": {"version": true, "url": false}}})", incomplete },
    };
    for (const auto& c : cases)
    {
        const auto info = lumo::readManifest (c.text, "plexa-studio");
        EXPECT_FALSE (info.ok) << c.what;
        EXPECT_EQ (info.error, c.error) << c.what;
    }
}

// A JSON number is accepted where a text is expected and gives its written form, so 2 becomes "2"
// and 1.5 becomes "1.5". Flags, by contrast, are refused in the table above.
TEST (ReadManifest, NumbersAreReadInTheirTextForm)
{
    const auto info = lumo::readManifest (R"({"apps": {"plexa-studio": {"version": 2, "url": 17, "sha256": 123, "notes": 1.5}}})",
                                          "plexa-studio");
    EXPECT_TRUE (info.ok);
    EXPECT_EQ (info.version, "2");
    EXPECT_EQ (info.url, "17");
    EXPECT_EQ (info.sha256, "123");
    EXPECT_EQ (info.notes, "1.5");
}

TEST (ReadManifest, LongDigitRunsInsideTextsAreFine)
{
    // The 24 digits are harmless here because they stand inside a quoted text. The bare 18-digit
    // number fits in 64 bits, and the negative exponent is small enough, so the limits on numbers
    // must not reject either.
    const auto info = lumo::readManifest (R"({"apps": {"plexa-studio": {"version": "1.123456789012345678901234", "url": "u",
                                              "big": 123456789012345678, "tiny": 1e-300}}})",
                                          "plexa-studio");
    EXPECT_TRUE (info.ok) << info.error;
}

TEST (ReadManifest, AVeryLongVersionIsKeptWithoutHarm)
{
    const auto version = juce::String::repeatedString ("9", 100000);
    const auto info = lumo::readManifest ("{\"apps\": {\"plexa-studio\": {\"version\": \"" + version + "\", \"url\": \"u\"}}}",
                                          "plexa-studio");
    EXPECT_TRUE (info.ok);
    EXPECT_EQ (info.version.length(), 100000);
    // The run of nines is far beyond an integer, yet it has to compare as greater than 1 and not
    // wrap to a negative value.
    EXPECT_EQ (lumo::compareVersions (info.version, "1.1.27"), 1);
}

TEST (ReadManifest, ABodyOverOneMebibyteIsRefused)
{
    auto text = std::string (R"({"apps": {"plexa-studio": {"version": "2", "url": "u", "notes": ")");
    const auto head = text.size();
    // The closing text added next is 4 bytes long, so head + (max - head - 4) + 4 gives exactly
    // the limit, the largest body still accepted.
    text.append ((size_t) lumo::maxManifestBytes - head - 4, 'x');
    text += "\"}}}";
    ASSERT_EQ (text.size(), (size_t) lumo::maxManifestBytes);
    EXPECT_TRUE (lumo::readManifestData (text.data(), text.size(), "plexa-studio").ok);

    // One more byte goes inside the notes text, so the JSON stays valid and the size alone can be
    // the cause of the refusal.
    text.insert (head, "y");
    const auto info = lumo::readManifestData (text.data(), text.size(), "plexa-studio");
    EXPECT_FALSE (info.ok);
    EXPECT_EQ (info.error, utf8 ("Güncelleme bilgisi alınamadı."));
}

TEST (ReadManifest, InvalidUtf8NeverCrashes)
{
    // The array has no terminating zero and ends in the middle of a multi-byte sequence, so
    // decoding must stop at the given size.
    const unsigned char data[] = { '{', '"', 0xff, 0xfe, 0xc3, '"', ':', 0x80, '}', 0xf4, 0x90 };
    EXPECT_FALSE (lumo::readManifestData (data, sizeof (data), "plexa-studio").ok);
}

TEST (ManifestAddress, TheOverrideFileIsUsedOnlyWhenItHoldsAnHttpAddress)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("manifest-address-test");
    folder.deleteRecursively();
    folder.createDirectory();
    const juce::String builtIn = "https://built.in/velkoran/updates/manifest.txt";
    struct Case
    {
        const char* content; // nullptr: no file
        const char* expected;
    };
    const Case cases[] = {
        { "  HTTP://127.0.0.1:8080/m.json \r\n", "HTTP://127.0.0.1:8080/m.json" },
        { "https://a.example/m?x=1", "https://a.example/m?x=1" },
        { "\n\thttp://x/y\n", "http://x/y" },
        { "ftp://x/y", nullptr },
        { "file:///etc/passwd", nullptr },
        { "", nullptr },
        { "   ", nullptr },
        { "www.example/http", nullptr },
        { nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("update_url.txt");
        file.deleteFile();
        if (c.content != nullptr)
            file.replaceWithText (c.content);
        EXPECT_EQ (lumo::manifestAddressFrom (file, builtIn), c.expected != nullptr ? juce::String (c.expected) : builtIn)
            << (c.content != nullptr ? c.content : "(no file)");
    }

    // A folder, a FIFO without a writer, a device or an endless file by that name is no override.
    const auto file = folder.getChildFile ("update_url.txt");
    const auto path = file.getFullPathName().toStdString();
    const std::function<void()> others[] = {
        [&] { file.createDirectory(); },
        [&] { ASSERT_EQ (::mkfifo (path.c_str(), 0644), 0); },
        [&] { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true)); },
        [&] { file.replaceWithText ("http://x/" + juce::String::repeatedString ("y", 1 << 20)); },
    };
    for (const auto& make : others)
    {
        file.deleteRecursively();
        make();
        EXPECT_EQ (lumo::manifestAddressFrom (file, builtIn), builtIn);
    }
    folder.deleteRecursively();
}

TEST (ManifestAddress, TheTimeParameterJoinsAnExistingQuery)
{
    // The time is in milliseconds and too large for 32 bits. It is joined with "?" when the
    // address has no query, otherwise with "&".
    EXPECT_EQ (lumo::manifestRequestAddress ("https://h/m.txt", 1766700000123), "https://h/m.txt?t=1766700000123");
    EXPECT_EQ (lumo::manifestRequestAddress ("https://h/m.txt?channel=beta", 5), "https://h/m.txt?channel=beta&t=5");
}
} // namespace
