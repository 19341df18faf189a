// Sensitive-area tables: archive files, text import and lookup.

#include "spice/SensitiveAreaTable.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "NumericalMethods/linear/Interpolation.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/FileReplacement.hpp"
#include "Support/core/streams/StreamReader.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "spice/toolkit/NumberText.hpp"

namespace Spice {
namespace {

// Holds a table of areas by angle in memory and moves it between keyed archives, text files and a
// shared directory. Loading and saving join that directory with a checked table name, and the
// archive functions convert between the fields and bytes. Text import replaces the two lists,
// after which the table can be queried or saved under the name taken from the file. The directory
// must be set before tables are loaded, saved or listed; while it is unset, these calls log an
// error and load or save nothing.
auto log() { return Support::namedLogger<"Spice.SensitiveAreaTable">(); }

// The function-local static is built at first use, so the directory can be set from other static
// initialisers, and its value is reached through the Synchronized wrapper.
Support::Synchronized<std::optional<std::filesystem::path>>& directoryValue() {
    static Support::Synchronized<std::optional<std::filesystem::path>> value;
    return value;
}

// Written into each new archive. unarchive() compares against it, so changing it needs the old
// text added to the accepted names there.
const char* const className = "Spice.SensitiveAreaTable";

// The switch has no default, so a compiler can warn when a new kind lacks a name; the final return
// serves values outside the enumeration.
const char* kindName(SensitiveAreaTableError::Kind k) {
    switch (k) {
    case SensitiveAreaTableError::Kind::directoryNotSet: return "directoryNotSet";
    case SensitiveAreaTableError::Kind::tableNotFound: return "tableNotFound";
    case SensitiveAreaTableError::Kind::invalidName: return "invalidName";
    case SensitiveAreaTableError::Kind::unreadableTable: return "unreadableTable";
    }
    return "";
}

// The table directory; none, after logging so, while no directory is set.
std::optional<std::filesystem::path> tableDirectory() {
    auto dir = SensitiveAreaTable::directory();
    if (!dir) log()->error("Project's sensitive area table directory does not exist!");
    return dir;
}

std::filesystem::path tablePath(const std::filesystem::path& dir, const std::string& name) {
    // A table name is one file name: it cannot leave the table directory.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw SensitiveAreaTableError(SensitiveAreaTableError::Kind::invalidName,
                                      "Sensitive area table name \"" + name + "\" is not a file name");
    return dir / name;
}

double leadingNumber(const std::string& text) { return SpiceToolkit::leadingNumber(text); }

// One element that is not a number discards the whole list instead of shortening it, since a
// partial list would pair angles with the wrong areas.
std::vector<float> floats(const Support::KeyedArchiveObject& object) {
    std::vector<float> out;
    try {
        for (const auto& e : object.arrayElements()) out.push_back(static_cast<float>(e.number()));
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

} // namespace

SensitiveAreaTableError::SensitiveAreaTableError(Kind kind, const std::string& description)
    : Support::Error(kindName(kind), description), kind(kind) {}

// When no directory is set, load() returns after logging and the new table stays empty, with no
// exception.
SensitiveAreaTable::SensitiveAreaTable(const std::string& tableName, const std::filesystem::path&) { load(tableName); }

std::vector<std::uint8_t> SensitiveAreaTable::archivedData() const {
    Support::KeyedArchiver archiver;
    auto root = archiver.makeObject(className);
    root.encodeObject("name", Support::CodingValue(name));
    root.encodeObject("author", Support::CodingValue(author));
    root.encode("version", static_cast<double>(version));
    Support::CodingValue::Array angles, areas;
    // Widening float to double is exact, so the narrowing in unarchive() gives back the same
    // values.
    for (float a : angle) angles.emplace_back(static_cast<double>(a));
    for (float a : sensitiveArea) areas.emplace_back(static_cast<double>(a));
    root.encodeObject("angle", Support::CodingValue(angles));
    root.encodeObject("sensitiveArea", Support::CodingValue(areas));
    archiver.setRootObject(root);
    return archiver.encodedData();
}

SensitiveAreaTable SensitiveAreaTable::unarchive(const std::vector<std::uint8_t>& bytes) {
    Support::KeyedUnarchiver archive(bytes);
    const auto root = archive.rootObject();
    const std::string cls = root.className();
    // Two further class names are accepted when reading, while archivedData() writes just
    // className.
    if (cls != className && cls != "Spectrum.SensitiveAreaTable" && cls != "SensitiveAreaTable")
        throw SensitiveAreaTableError(SensitiveAreaTableError::Kind::unreadableTable,
                                      "The archive holds a " + cls + ", not a sensitive area table");
    SensitiveAreaTable t;
    // A name or author that cannot be read becomes empty text and does not stop the table from
    // loading.
    auto text = [&](const char* key) {
        try {
            return root.decodeObject(key).string();
        } catch (const std::exception&) {
            return std::string();
        }
    };
    t.name = text("name");
    t.author = text("author");
    t.version = static_cast<float>(root.decodeDouble("version"));
    // The list is fetched before floats() is entered, so an error from decodeObject() itself goes
    // to the caller; just a failure while reading the elements gives an empty list.
    t.angle = floats(root.decodeObject("angle"));
    t.sensitiveArea = floats(root.decodeObject("sensitiveArea"));
    return t;
}

void SensitiveAreaTable::load(const std::string& tableName) {
    const auto dir = tableDirectory();
    if (!dir) return;
    const auto path = tablePath(*dir, tableName);
    if (!std::filesystem::exists(path))
        throw SensitiveAreaTableError(SensitiveAreaTableError::Kind::tableNotFound,
                                      "Sensitive area table " + tableName + " does not exist!");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SensitiveAreaTableError(SensitiveAreaTableError::Kind::unreadableTable,
                                      "Sensitive area table " + tableName + " cannot be read");
    // The stream-buffer iterators copy every byte, including whitespace that formatted reading
    // would skip. The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The archive is decoded into a separate table first, so a damaged file leaves the current
    // fields unchanged. The name then comes from the archive and may differ from tableName, and
    // save() uses that archived name.
    const SensitiveAreaTable t = unarchive(bytes);
    name = t.name;
    author = t.author;
    version = t.version;
    angle = t.angle;
    sensitiveArea = t.sensitiveArea;
}

void SensitiveAreaTable::save() const {
    const auto dir = tableDirectory();
    if (!dir) return;
    const auto path = tablePath(*dir, name);
    // The bytes are complete before the file is touched, so an archiving error leaves the existing
    // table file alone.
    const auto bytes = archivedData();
    try {
        Support::replaceFile(path, bytes);
    } catch (const std::system_error&) {
        throw SensitiveAreaTableError(SensitiveAreaTableError::Kind::unreadableTable,
                                      "Sensitive area table " + name + " cannot be written");
    }
}

bool SensitiveAreaTable::importText(const std::filesystem::path& file) {
    auto reader = Support::StreamReader::fromPath(file, "\n", Support::StreamReader::Encoding::ascii, 4096);
    if (!reader) return false;
    // The lists are cleared only once the file has opened, so a failed open keeps the old table. A
    // file without a usable line returns false with both lists empty and the old name kept.
    angle.clear();
    sensitiveArea.clear();
    while (auto line = reader->nextLine()) {
        // The first space separates the columns: "12.5 0.08" gives angle 12.5 and area 0.08. Lines
        // without a space are skipped, and both lists grow together.
        const auto blank = line->find(' ');
        if (blank == std::string::npos) continue;
        angle.push_back(static_cast<float>(leadingNumber(line->substr(0, blank))));
        sensitiveArea.push_back(static_cast<float>(leadingNumber(line->substr(blank + 1))));
    }
    reader->close();
    if (angle.empty()) return false;
    const std::string fileName = file.filename().string();
    // The name ends at the first dot, not the last: "dust.v2.txt" becomes "dust". Author and
    // version keep their previous values.
    const auto dot = fileName.find('.');
    name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    return true;
}

std::optional<float> SensitiveAreaTable::area(float at) const {
    // Interpolation needs at least two angles and an area for each of them.
    if (angle.empty() || angle.size() < 2 || sensitiveArea.size() < angle.size()) return std::nullopt;
    // The last angle is taken as the largest, so angles must be in ascending order. With angles 0,
    // 10 and 20, a request for 25 has no result, while 20 is still looked up.
    if (angle.back() < at) return std::nullopt;
    return NumericalMethods::Interpolation::quadratic(sensitiveArea, angle, at);
}

std::optional<std::filesystem::path> SensitiveAreaTable::directory() { return directoryValue().read(); }
void SensitiveAreaTable::setDirectory(std::optional<std::filesystem::path> d) { directoryValue().write(std::move(d)); }

std::optional<std::vector<std::string>> SensitiveAreaTable::tableNames() {
    const auto dir = directory();
    if (!dir) {
        log()->error("Project's sensitive area tables directory does not exist!");
        return std::nullopt;
    }
    std::error_code ec;
    std::vector<std::string> names;
    // The error-code overloads report failures through ec instead of throwing. A failed step ends
    // the loop, and the check below then drops the partial list. An empty directory gives an empty
    // list, and the order is whatever the file system returns.
    for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec))
        if (auto entry = it->path().filename().string(); !Support::isHiddenOrTemporaryFileName(entry))
            names.push_back(std::move(entry));
    if (ec) {
        log()->error("failed to read the content of the sensitive area tables directory");
        return std::nullopt;
    }
    return names;
}

} // namespace Spice
