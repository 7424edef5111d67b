/*
 * Saves the edited song as .zsng text and reports the outcome to the user. The limits of the
 * device and the style name are checked on the way, but those checks only warn: the rows are
 * handed to the writer uncut. The style picked in the list is the fallback for the text and again
 * for the closing check, so both work from the same name.
 */
#include "app/views/PlexaComponent.h"

#include "notation/files/CheckedWrite.h"
#include "notation/ChordRow.h"
#include "notation/StyleNames.h"

#include <algorithm>

namespace plexa
{

namespace
{
// What the device holds of one song; more is cut off there.
constexpr size_t deviceMaxSections = 40;
constexpr size_t deviceMaxChordEntries = 255;

size_t chordEntryCount (const std::vector<SectionRow>& rows)
{
    // Counts parsed chord changes, not rows: three rows with two changes each make 6 entries.
    size_t count = 0;
    for (const auto& row : rows)
        count += parseRow (row.chords).changes.size();
    return count;
}

bool styleListHolds (const std::vector<StyleItem>& styles, const juce::String& styleName)
{
    const auto wanted = normalisedStyleName (styleName);
    return std::any_of (styles.begin(), styles.end(),
                        [&] (const StyleItem& style) { return normalisedStyleName (style.name) == wanted; });
}
} // namespace

void PlexaComponent::saveZsng (const juce::File& result, const SongInfo& info, const std::vector<SectionRow>& rows)
{
    // A cancelled file chooser yields an empty File; leaving here also keeps the remembered folder
    // as it was.
    if (result == juce::File())
        return;

    properties.getUserSettings()->setValue ("lastDir", result.getParentDirectory().getFullPathName());

    const auto entries = chordEntryCount (rows);
    // Either limit alone warns: 40 sections with 255 entries pass, 41 sections do not.
    if (rows.size() > deviceMaxSections || entries > deviceMaxChordEntries)
        setStatus (utf8 ("Uyarı: cihaz sınırı 40 bölüm / 255 akor girdisi — bu şarkı ")
                       + juce::String ((juce::int64) rows.size()) + utf8 (" bölüm, ")
                       + juce::String ((juce::int64) entries) + utf8 (" girdi; cihazda sonu kesilir."),
                   true);

    const auto fallbackStyle = selectedStyleName();
    const auto text = writeZsng (info, rows, fallbackStyle);

    if (writeFileChecked (result, text))
    {
        log (".zsng kaydedildi: " + result.getFileName());
        setStatus ("Kaydedildi: " + result.getFullPathName(), false);
    }
    else
    {
        setStatus (utf8 ("Yazılamadı: ") + result.getFullPathName(), true);
    }

    // The song's own style wins over the list selection; one made of blanks counts as none.
    const auto styleName = info.style.trim().isNotEmpty() ? info.style.trim() : fallbackStyle;
    if (styleName.isEmpty())
        setStatus (utf8 ("Uyarı: style= yazılmadı — cihaz o an yüklü ritmi kullanır. "
                         "Şarkı sekmesinde ritim adını girin ya da listeden ritim seçin."),
                   true);
    else if (! styles.empty() && ! styleListHolds (styles, styleName))
        setStatus (utf8 ("Uyarı: '") + styleName
                       + utf8 ("' cihazın ritim listesinde yok — cihaz şarkıyı açınca ritmi bulamaz."),
                   true);
}

} // namespace plexa
