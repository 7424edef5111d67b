/*
 * Feeds arbitrary text to parseChord and traps when a rule is broken: a refused text must leave
 * the output as it was, and an accepted one must give a name that parses back to the same chord.
 */
#include "notation/Chords.h"

#include "FuzzText.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace plexa;

    // Recognisable values, so that a field overwritten by a failed parse shows up in the
    // comparison.
    const ParsedChord untouched { 7, 3, "untouched" };
    auto chord = untouched;

    if (! parseChord (fuzzText (data, size), chord))
    {
        FUZZ_CHECK (chord.root == untouched.root && chord.type == untouched.type && chord.name == untouched.name);
        return 0;
    }

    // Whatever reads is a canonical chord that reads back to itself.
    FUZZ_CHECK (chord.root >= 0 && chord.root < 12);
    FUZZ_CHECK (findChordType (chord.type) != nullptr);
    FUZZ_CHECK (chord.name == chordName (chord.root, chord.type));

    ParsedChord again;
    FUZZ_CHECK (parseChord (chord.name, again));
    FUZZ_CHECK (again.root == chord.root && again.type == chord.type && again.name == chord.name);

    // chordName never fails, for any root and type.
    if (size >= 8)
    {
        int root, type;
        // Raw bytes give roots and types far outside the valid range, negative ones included;
        // copying them needs no alignment of data.
        std::memcpy (&root, data, sizeof (root));
        std::memcpy (&type, data + 4, sizeof (type));
        FUZZ_CHECK (chordName (root, type).isNotEmpty());
    }

    return 0;
}
