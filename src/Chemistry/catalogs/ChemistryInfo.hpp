#pragma once
// The chemistry library's process-wide facts: the build number of its shipped
// resources (written into the reference tables' "build" column), the machine
// identifier that new chemistry records and catalogs carry as `createdOn`,
// and where the two shipped property lists ("Elements", "DefaultLibrary")
// are. Also the defaults that the catalogs and records share.
//
// The resources live in <resources>/Chemistry (Support::Paths), with an
// Info.plist whose "CFBundleVersion" is the build number. The machine
// identifier is the hardware address of the first non-loopback network
// interface under /sys/class/net, "%02x" bytes joined by ":", or "" when none
// has one. Every value is computed once, on first use, thread-safely.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Chemistry {

class ChemistryInfo {
public:
    static const std::string& bundleVersion();
    static int64_t buildNumber();
    static const std::string& id();
    // Absent when the file is not among the resources.
    static const std::optional<std::filesystem::path>& elementsURL();
    static const std::optional<std::filesystem::path>& defaultLibraryURL();
    // The resource directory of the module (<resources>/Chemistry).
    static const std::filesystem::path& resourceDirectory();

    // Shared defaults of catalogs and records.
    static constexpr std::string_view untitledCatalogName = "Untitled";
    static constexpr std::string_view defaultCatalogName = "Default";
    static constexpr float clusterTypeLibraryFormatVersion = 3.0f;
    static constexpr float compositionTypeLibraryFormatVersion = 3.0f;
    static constexpr float targetFormatVersion = 3.0f;
    static constexpr float lineTypeLibraryFormatVersion = 3.2f;
    static constexpr float spectrumTemplateFormatVersion = 3.4f;

    // The rules behind the values, for tests.
    // A decimal integer with an optional sign and nothing else, in range; 0 otherwise.
    static int64_t parseBuildNumber(std::string_view text);
    // The address of the first interface (in name order) other than loopback
    // whose "address" file holds six bytes that are not all zero; "" otherwise.
    static std::string machineIdentifier(const std::filesystem::path& netClassDirectory);
};

} // namespace Chemistry
