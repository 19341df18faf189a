/*
 * Reads the compiled-in version and build, and keeps the application's file locations and
 * installation identifier. setUp creates the directories, reads or makes the identifier and then
 * fills the location holders; databaseURL, referenceURL and installationID hand back what was
 * written there, so setUp has to run before them.
 */
#include "app/database/AppInfo.hpp"

#include <charconv>
#include <fstream>
#include <string>

#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/Paths.hpp"

namespace fs = std::filesystem;

namespace Corvale::AppInfo {
namespace {

constexpr auto log = Support::namedLogger<"AppInfo">;

// Gives nothing for a missing or empty file or a first line that is no UUID; getline drops the
// newline that setUp writes after the text.
std::optional<Support::UUID> readIdentifier(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text)) return std::nullopt;
    return Support::UUID::parse(text);
}

} // namespace

std::string_view version() { return CORVALE_VERSION; }

std::string_view build() { return CORVALE_BUILD; }

int64_t buildNumber() {
    static const int64_t number = buildNumber(build());
    return number;
}

// Reads an optional sign and decimal digits: "+7" gives 7 and "-12" gives -12, while an empty
// text, "1.2" or a number beyond 64 bits gives 0.
int64_t buildNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    // Without this test "+-5" would pass, since from_chars takes a minus sign itself once the plus
    // is removed.
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    // Read with its sign, so that the most negative number fits too.
    const std::string digits = (negative ? "-" : "") + std::string(text);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return number;
}

std::string_view appGroupIdentifier() { return "group.Corvale"; }

fs::path appGroupContainer() { return Support::Paths::applicationSupportDirectory(); }

// A static inside the function is made on first use, so the holder is ready whichever source file
// asks first; the other locations below work alike.
Location<fs::path>& containerLocation() {
    static Location<fs::path> location;
    return location;
}

Location<fs::path>& referenceLocation() {
    static Location<fs::path> location;
    return location;
}

Location<fs::path>& databaseLocation() {
    static Location<fs::path> location;
    return location;
}

Location<fs::path>& earlierDatabaseLocation() {
    static Location<fs::path> location;
    return location;
}

Location<fs::path>& installationFileLocation() {
    static Location<fs::path> location;
    return location;
}

Location<Support::UUID>& installationIDLocation() {
    static Location<Support::UUID> location;
    return location;
}

void setUp() {
    log()->debug("start setup....");
    const fs::path support = Support::Paths::applicationSupportDirectory();
    if (!fs::exists(support)) {
        fs::create_directories(support);
        log()->info("Created Application Support directory");
    }
    const fs::path reference = support / "Reference";
    if (!fs::exists(reference)) {
        fs::create_directories(reference);
        log()->info(" Created reference in group directory for SQL data bases");
    }
    const fs::path database = reference / "reference.sqlite";
    const fs::path installationFile = support / "installationID";
    auto identifier = readIdentifier(installationFile);
    if (!identifier) {
        identifier = Support::UUID();
        std::ofstream out(installationFile, std::ios::trunc);
        out << identifier->uuidString() << '\n';
        // The flush brings a failed write to light here, before any location is filled in.
        if (!out.flush())
            throw fs::filesystem_error("cannot write the installation identifier", installationFile,
                                       std::make_error_code(std::errc::io_error));
    }
    containerLocation().write(support);
    referenceLocation().write(reference);
    databaseLocation().write(database);
    // databaseLocation gets the path whether or not the file exists; this one is filled only when
    // a database was already there at set-up.
    earlierDatabaseLocation().write(fs::exists(database) ? std::optional(database) : std::nullopt);
    installationFileLocation().write(installationFile);
    installationIDLocation().write(identifier);
}

std::optional<fs::path> databaseURL() { return databaseLocation().read(); }

std::optional<fs::path> referenceURL() { return referenceLocation().read(); }

std::optional<Support::UUID> installationID() { return installationIDLocation().read(); }

} // namespace Corvale::AppInfo
