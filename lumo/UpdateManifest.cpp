#include "lumo/UpdateManifest.h"

#include "notation/files/RegularFile.h"

#include <limits>

namespace lumo
{
namespace
{
// Far deeper than any manifest; keeps the recursive JSON parser off the stack's end.
constexpr int maxJsonNesting = 64;
// The framework's JSON parser gathers a number's digits in a 64-bit integer and its
// exponent in an int without an overflow check; longer runs are refused before they reach it.
constexpr int maxNumberDigits = 18;
constexpr int maxExponentDigits = 9;
// Far longer than any address; a longer override file is no override.
constexpr std::size_t maxOverrideBytes = 64 * 1024;

// Whether the framework's parser can read the text safely: it is refused when its
// arrays and objects nest too deep or a number outside any string is too long.
bool safeToParse (const juce::String& text)
{
    int depth = 0, digits = 0;
    bool inString = false, escaped = false, inExponent = false;
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        const bool isDigit = c >= '0' && c <= '9';
        if ((c == 'e' || c == 'E') && ((previous >= '0' && previous <= '9') || previous == '.'))
            inExponent = true;
        else if (! isDigit && ! (inExponent && (c == '+' || c == '-')))
            inExponent = false;
        digits = isDigit ? digits + 1 : 0;
        previous = c;
        if (digits > (inExponent ? maxExponentDigits : maxNumberDigits))
            return false;
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonNesting)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

// Texts and numbers read as text; anything else (objects, arrays, flags) counts as empty.
juce::String textOf (const juce::var& value)
{
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
        return value.toString();
    return {};
}

// The leading integer of a version part (optional sign, digits), 0 without one;
// saturates instead of overflowing on absurdly long digit runs.
juce::int64 leadingInteger (const juce::String& part)
{
    constexpr juce::int64 limit = std::numeric_limits<juce::int64>::max() / 10 - 10;
    auto p = part.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    juce::int64 value = 0;
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        if (value < limit)
            value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

juce::StringArray versionParts (const juce::String& version)
{
    juce::StringArray parts;
    parts.addTokens (version, ".", "");
    return parts;
}
} // namespace

juce::String serverUnreachableText() { return juce::String::fromUTF8 ("Güncelleme sunucusuna ulaşılamadı."); }
juce::String manifestUnreadableText() { return juce::String::fromUTF8 ("Güncelleme bilgisi alınamadı."); }
juce::String manifestIncompleteText() { return juce::String::fromUTF8 ("Güncelleme bilgisi eksik."); }

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = versionParts (a), partsB = versionParts (b);
    const int count = juce::jmax (partsA.size(), partsB.size());
    for (int i = 0; i < count; ++i)
    {
        const auto x = i < partsA.size() ? leadingInteger (partsA[i].trim()) : 0;
        const auto y = i < partsB.size() ? leadingInteger (partsB[i].trim()) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

UpdateInfo readManifest (const juce::String& text, const juce::String& appKey)
{
    UpdateInfo info;
    if (! safeToParse (text))
    {
        info.error = manifestUnreadableText();
        return info;
    }

    const auto root = juce::JSON::parse (text);
    const auto entry = root.getProperty ("apps", {}).getProperty (appKey, {});
    if (! entry.isObject() || entry.isArray())
    {
        info.error = manifestUnreadableText();
        return info;
    }

    info.version = textOf (entry.getProperty ("version", {})).trim();
    info.url = textOf (entry.getProperty ("url", {})).trim();
    info.sha256 = textOf (entry.getProperty ("sha256", {})).trim().toLowerCase();
    info.notes = textOf (entry.getProperty ("notes", {}));

    info.ok = info.version.isNotEmpty() && info.url.isNotEmpty();
    if (! info.ok)
        info.error = manifestIncompleteText();
    return info;
}

UpdateInfo readManifestData (const void* data, size_t size, const juce::String& appKey)
{
    if (size > (size_t) maxManifestBytes)
    {
        UpdateInfo info;
        info.error = manifestUnreadableText();
        return info;
    }
    // The framework's decoder looks one byte past the end of what it is given.
    juce::MemoryBlock terminated (data, size);
    terminated.append ("\0", 1);
    return readManifest (juce::String::createStringFromData (terminated.getData(), (int) size), appKey);
}

juce::String manifestAddressFrom (const juce::File& overrideFile, const juce::String& builtInAddress)
{
    const auto text = plexa::readRegularFileText (overrideFile, maxOverrideBytes).trim();
    return text.startsWithIgnoreCase ("http") ? text : builtInAddress;
}

juce::String manifestRequestAddress (const juce::String& address, juce::int64 timeMillis)
{
    return address + (address.containsChar ('?') ? "&" : "?") + "t=" + juce::String (timeMillis);
}
} // namespace lumo
