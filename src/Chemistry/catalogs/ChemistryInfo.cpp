/*
 * Derives the library's version, build number, machine identifier and resource paths from files on
 * disk and keeps the results in function-local statics. The build number is parsed from the bundle
 * version, which is read from the resource directory, so asking for the first pulls in the others.
 * A file that is missing at first use gives an empty string, 0 or no path, and that answer stays
 * until the process ends.
 */
#include "Chemistry/catalogs/ChemistryInfo.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <fstream>
#include <vector>

#include "Chemistry/elements/FormulaText.hpp"
#include "Support/core/streams/Paths.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Chemistry {

namespace fs = std::filesystem;

namespace {

std::string readBundleVersion(const fs::path& directory) {
    try {
        std::ifstream in(directory / "Info.plist", std::ios::binary);
        if (!in) return "";
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto root = Support::PropertyListSerialization::value(bytes);
        const auto* entry = root.find("CFBundleVersion");
        // An entry of another kind, such as an integer, is not converted; it ends in the same
        // empty text as a missing one.
        if (entry && entry->kind() == Support::CodingValue::Kind::string) return entry->string();
    } catch (const std::exception&) {
    }
    return "";
}

// "aa:bb:cc:dd:ee:ff" parsed into six bytes.
std::optional<std::array<uint8_t, 6>> parseAddress(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Six pairs of digits and five colons make 17 characters, which also keeps the indexing below
    // in bounds.
    if (text.size() != 17) return std::nullopt;
    std::array<uint8_t, 6> bytes{};
    for (size_t i = 0; i < 6; ++i) {
        // Pair i starts at i * 3 with its colon just before it: pair 1 starts at 3 and its colon
        // is at 2.
        if (i > 0 && text[i * 3 - 1] != ':') return std::nullopt;
        const char* first = text.data() + i * 3;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // The parser stops at the first character that is no hex digit, so "a:" would succeed
        // after one character; the end check demands both.
        if (error != std::errc() || end != first + 2) return std::nullopt;
        bytes[i] = uint8_t(value);
    }
    return bytes;
}

std::optional<fs::path> resource(const fs::path& directory, const char* name) {
    std::error_code error;
    const fs::path path = directory / name;
    if (fs::is_regular_file(path, error)) return path;
    return std::nullopt;
}

} // namespace

const fs::path& ChemistryInfo::resourceDirectory() {
    static const fs::path directory = Support::Paths::resourcesDirectory() / "Chemistry";
    return directory;
}

const std::string& ChemistryInfo::bundleVersion() {
    static const std::string version = readBundleVersion(resourceDirectory());
    return version;
}

int64_t ChemistryInfo::buildNumber() {
    static const int64_t number = parseBuildNumber(bundleVersion());
    return number;
}

const std::string& ChemistryInfo::id() {
    static const std::string identifier = machineIdentifier("/sys/class/net");
    return identifier;
}

const std::optional<fs::path>& ChemistryInfo::elementsURL() {
    static const auto path = resource(resourceDirectory(), "Elements.plist");
    return path;
}

const std::optional<fs::path>& ChemistryInfo::defaultLibraryURL() {
    static const auto path = resource(resourceDirectory(), "DefaultLibrary.plist");
    return path;
}

int64_t ChemistryInfo::parseBuildNumber(std::string_view text) {
    return FormulaText::parseInteger(text).value_or(0);
}

std::string ChemistryInfo::machineIdentifier(const fs::path& netClassDirectory) {
    std::error_code error;
    std::vector<fs::path> interfaces;
    for (fs::directory_iterator it(netClassDirectory, error), end; !error && it != end; it.increment(error))
        interfaces.push_back(it->path());
    // Directory iteration has no fixed order; sorting makes the same set of interfaces give the
    // same identifier on each run.
    std::sort(interfaces.begin(), interfaces.end());
    for (const auto& interface : interfaces) {
        if (interface.filename() == "lo") continue;
        std::ifstream in(interface / "address");
        std::string text;
        if (!in || !std::getline(in, text)) continue;
        const auto bytes = parseAddress(text);
        // An unreadable or all-zero address moves on to the next interface instead of ending the
        // search.
        if (!bytes || std::all_of(bytes->begin(), bytes->end(), [](uint8_t b) { return b == 0; })) continue;
        static constexpr char digits[] = "0123456789abcdef";
        std::string result;
        for (size_t i = 0; i < 6; ++i) {
            if (i > 0) result += ':';
            // The high four bits give the first digit and the low four the second, so 0x3f becomes
            // "3f" and 0x05 keeps its leading zero.
            result += digits[(*bytes)[i] >> 4];
            result += digits[(*bytes)[i] & 15];
        }
        return result;
    }
    return "";
}

} // namespace Chemistry
