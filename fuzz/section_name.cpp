/*
 * Reads arbitrary text as a section name and traps if a refusal alters the output, or if an
 * accepted section does not survive being named and read again.
 */
#include "notation/Sections.h"

#include "FuzzText.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace plexa;

    const auto name = fuzzText (data, size);
    const SectionId untouched { 9, 9 };
    auto id = untouched;

    // The result is ignored: the call only has to get through any text.
    isIntroName (name);

    if (! parseSectionName (name, id))
    {
        FUZZ_CHECK (id == untouched);
        return 0;
    }

    FUZZ_CHECK (id.kind >= SectionKind::Intro && id.kind <= SectionKind::Ending);
    FUZZ_CHECK (id.variation >= 0);

    // The canonical name reads back to the same section; Main stops at D.
    SectionId again;
    FUZZ_CHECK (parseSectionName (sectionName (id.kind, id.variation), again));
    FUZZ_CHECK (again.kind == id.kind);
    // Main with variation 5 must come back as 3, while Ending with variation 5 must stay 5.
    FUZZ_CHECK (again.variation == (id.kind == SectionKind::Main ? std::min (id.variation, 3) : id.variation));
    FUZZ_CHECK (sectionLabel (id.kind, id.variation).isNotEmpty());

    return 0;
}
