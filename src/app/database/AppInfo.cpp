#include "app/database/AppInfo.hpp"

#include <fstream>
#include <string>

#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/Paths.hpp"

namespace fs = std::filesystem;

namespace Corvale::AppInfo {
namespace {

struct Locations {
    std::optional<fs::path> reference;
    std::optional<fs::path> database;
    std::optional<fs::path> installationFile;
};

Support::Synchronized<Locations>& locations() {
    static Support::Synchronized<Locations> value;
    return value;
}

const std::shared_ptr<spdlog::logger>& log() {
    static const auto logger = Support::logger("AppInfo");
    return logger;
}

std::optional<Support::UUID> readIdentifier(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text)) return std::nullopt;
    return Support::UUID::parse(text);
}

} // namespace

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
    const fs::path installationFile = support / "installationID";
    locations().write({reference, reference / "reference.sqlite", installationFile});
    if (!readIdentifier(installationFile)) {
        std::ofstream out(installationFile, std::ios::trunc);
        out << Support::UUID().uuidString() << '\n';
        if (!out.flush())
            throw fs::filesystem_error("cannot write the installation identifier", installationFile,
                                       std::make_error_code(std::errc::io_error));
    }
}

std::optional<fs::path> databaseURL() {
    return locations().withLock([](const Locations& l) { return l.database; });
}

std::optional<fs::path> referenceURL() {
    return locations().withLock([](const Locations& l) { return l.reference; });
}

std::optional<Support::UUID> installationID() {
    const auto file = locations().withLock([](const Locations& l) { return l.installationFile; });
    if (!file) return std::nullopt;
    return readIdentifier(*file);
}

} // namespace Corvale::AppInfo
