#include "lumo/UpdateManifest.h"

#include "FuzzText.h"

// The manifest as it arrives from the network: bytes to UpdateInfo, then what the
// updater does with the entry (version comparison, file name of the installer).
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto info = lumo::readManifestData (data, size, "plexa-studio");

    FUZZ_CHECK (info.ok == info.error.isEmpty());
    if (! info.ok)
        return 0;

    FUZZ_CHECK (info.version.isNotEmpty() && info.url.isNotEmpty());
    FUZZ_CHECK (info.version == info.version.trim() && info.url == info.url.trim());
    FUZZ_CHECK (info.sha256 == info.sha256.toLowerCase());

    const int order = lumo::compareVersions (info.version, "1.1.27");
    FUZZ_CHECK (order >= -1 && order <= 1);
    FUZZ_CHECK (lumo::compareVersions ("1.1.27", info.version) == -order);
    FUZZ_CHECK (lumo::compareVersions (info.version, info.version) == 0);
    return 0;
}
