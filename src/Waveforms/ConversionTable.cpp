/*
 * Converts between dn values and voltages by interpolating in rows of 256 entries, and loads and
 * saves such tables as files in one process-wide directory. A row's index is the dn and its entry
 * the voltage; voltage() interpolates the row over dnRamp(), and dn() swaps the two. The
 * conversions reach their row through withRow(), which checks it under the table's lock. The
 * directory has to be set before named() or save() can work. Setting it and saving a table both
 * raise the revision counter, by which a caller can tell that earlier results may be stale.
 */
#include "Waveforms/ConversionTable.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "NumericalMethods/linear/Interpolation.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/streams/FileReplacement.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Waveforms/WaveformsLog.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

namespace Waveforms {

using NumericalMethods::Interpolation;

namespace {

const char* nameOfCase(ConversionTableError::Case c) {
    switch (c) {
    case ConversionTableError::Case::tableDoesNotExist: return "tableDoesNotExist";
    case ConversionTableError::Case::invalidRange: return "invalidRange";
    case ConversionTableError::Case::outOfBounds: return "outOfBounds";
    case ConversionTableError::Case::archivingFailed: return "archivingFailed";
    case ConversionTableError::Case::unarchivingFailed: return "unarchivingFailed";
    case ConversionTableError::Case::tablesDirectoryDoesNotExist: return "tablesDirectoryDoesNotExist";
    case ConversionTableError::Case::invalidTableName: return "invalidTableName";
    }
    return "unknown";
}

// A non-empty message replaces the standard text entirely. Cases without a text of their own fall
// back to their name.
std::string describe(ConversionTableError::Case c, const std::string& message) {
    if (!message.empty()) return message;
    switch (c) {
    case ConversionTableError::Case::invalidRange: return "Invalid conversion table range";
    case ConversionTableError::Case::outOfBounds: return "Voltage outside the conversion table";
    case ConversionTableError::Case::archivingFailed: return "Archiving the conversion table failed";
    case ConversionTableError::Case::unarchivingFailed: return "Unarchiving the conversion table failed";
    default: return nameOfCase(c);
    }
}

// A function-local static is built on first use, thread-safely, so it is ready even for code
// running during static initialisation.
Support::Synchronized<std::optional<std::filesystem::path>>& directoryStore() {
    static Support::Synchronized<std::optional<std::filesystem::path>> store;
    return store;
}

std::atomic<uint64_t>& revisionCounter() {
    static std::atomic<uint64_t> counter{0};
    return counter;
}

std::shared_ptr<spdlog::logger> log() { return moduleLog(); }

// Length of both the ramp and a usable row; the interpolation pairs their entries one to one.
constexpr size_t rowLength = 256;

} // namespace

// The base class is initialised before the members, so describe() reads the message before it is
// moved into message_.
ConversionTableError::ConversionTableError(Case errorCase, std::string message)
    : Support::Error(nameOfCase(errorCase), describe(errorCase, message)), case_(errorCase),
      message_(std::move(message)) {}

ConversionTable::ConversionTable() = default;

ConversionTable::ConversionTable(std::string name, std::string author, float version, std::vector<Row> dn2v,
                                 std::vector<int64_t> baseLine)
    : state_(State{std::move(name), std::move(author), version, std::move(dn2v), std::move(baseLine)}) {}

ConversionTable::ConversionTable(const ConversionTable& other) : state_(other.state_.read()), url_(other.url_) {}

ConversionTable& ConversionTable::operator=(const ConversionTable& other) {
    if (this != &other) {
        state_.write(other.state_.read());
        url_ = other.url_;
    }
    return *this;
}

// Entry k holds the value k, from 0 to 255. The vector is built once and lives until the process
// ends, so the returned reference stays valid.
const std::vector<float>& ConversionTable::dnRamp() {
    static const std::vector<float> ramp = [] {
        std::vector<float> r(rowLength);
        for (size_t k = 0; k < rowLength; ++k) r[k] = float(k);
        return r;
    }();
    return ramp;
}

std::string ConversionTable::name() const { return state_.read().name; }
std::string ConversionTable::author() const { return state_.read().author; }
float ConversionTable::version() const { return state_.read().version; }
std::vector<ConversionTable::Row> ConversionTable::dn2v() const { return state_.read().dn2v; }
std::vector<int64_t> ConversionTable::baseLine() const { return state_.read().baseLine; }
int64_t ConversionTable::nRange() const {
    // Counts the rows in place; going through dn2v() would copy them all.
    return state_.withLock([](const State& s) { return int64_t(s.dn2v.size()); });
}

std::optional<std::filesystem::path> ConversionTable::tablesDirectory() { return directoryStore().read(); }
void ConversionTable::setTablesDirectory(std::optional<std::filesystem::path> directory) {
    directoryStore().write(std::move(directory));
    // Raised after the write, so a thread that sees the new revision also finds the new directory.
    // Setting the same directory again raises it too.
    ++revisionCounter();
}

uint64_t ConversionTable::revision() { return revisionCounter().load(); }

// Absent means that the directory is unset or cannot be opened; an empty list means it was read
// and holds no visible entry. Entries are not checked for being tables, and their order is
// whatever the file system gives.
std::optional<std::vector<std::string>> ConversionTable::tableNames() {
    const auto directory = tablesDirectory();
    if (!directory) {
        log()->error("Project's conversion tables directory does not exist!");
        return std::nullopt;
    }
    std::error_code error;
    std::filesystem::directory_iterator it(*directory, error);
    if (error) {
        log()->error("failed to read the content of the conversion tables directory");
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        // A read error part of the way through ends the walk, and the names gathered so far are
        // returned.
        if (error) break;
        if (auto name = it->path().filename().string(); !Support::isHiddenOrTemporaryFileName(name))
            names.push_back(std::move(name));
    }
    return names;
}

// The archive of a table: the directory with the name as one path component.
// A name that would leave the directory is refused.
std::filesystem::path ConversionTable::fileFor(const std::string& name) {
    // Names such as "..", "a/b" or one with an embedded NUL, which would cut the path short in a
    // system call, are refused. The check comes before the directory lookup, so a bad name is
    // reported as such even when no directory is set.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw ConversionTableError::invalidTableName(name);
    const auto directory = tablesDirectory();
    std::error_code error;
    // With the error_code overload a failed query counts as a missing directory instead of
    // throwing a filesystem error.
    if (!directory || !std::filesystem::is_directory(*directory, error)) {
        log()->error("Conversion tables'directory does not exist!");
        throw ConversionTableError::tablesDirectoryDoesNotExist();
    }
    return *directory / name;
}

ConversionTable ConversionTable::named(const std::string& name) {
    const auto file = fileFor(name);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) throw ConversionTableError::tableDoesNotExist(name);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ConversionTableError::unarchivingFailed();
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ConversionTableError::unarchivingFailed();
    ConversionTable loaded;
    try {
        Support::KeyedUnarchiver archive(bytes);
        const auto root = archive.rootObject();
        // An archive whose root is null loads as an empty table, not as an error.
        if (root.isNull()) return ConversionTable();
        const std::string className = root.className();
        if (className.empty()) {
            // The form save() writes: the root is a data object holding a property list, which
            // decode() reads.
            const Support::Data plist = root.data();
            loaded = Support::PropertyListDecoder().decode<ConversionTable>(plist);
        } else if (className == "Spectrometer.ConversionTable" || className == "Spectrum.ConversionTable" ||
                   className == "ConversionTable") {
            // The other accepted form keeps the fields as keyed objects of a named class. A null
            // name or author becomes an empty string. Rows are taken at whatever length they have;
            // withRow() checks the length when a conversion uses one.
            State s;
            s.name = root.decodeObject("name").isNull() ? "" : root.decodeObject("name").string();
            s.author = root.decodeObject("author").isNull() ? "" : root.decodeObject("author").string();
            s.version = float(root.decodeDouble("version"));
            for (const auto& r : root.decodeObject("dn2v").arrayElements()) {
                Row values;
                for (const auto& v : r.arrayElements()) values.push_back(float(v.number()));
                s.dn2v.push_back(std::move(values));
            }
            for (const auto& v : root.decodeObject("baseLine").arrayElements()) s.baseLine.push_back(v.integer());
            loaded.state_.write(std::move(s));
        } else {
            throw ConversionTableError::unarchivingFailed();
        }
    } catch (const ConversionTableError&) {
        throw;
    } catch (const std::exception&) {
        // Failures inside the archive, from a damaged container to a field of the wrong type,
        // reach the caller as this one error, without the underlying detail.
        throw ConversionTableError::unarchivingFailed();
    }
    ConversionTable table;
    table.state_.write(loaded.state_.read());
    return table;
}

void ConversionTable::save() const {
    const State s = state_.read();
    // Resolved before the encoding, so a bad name or a missing directory is reported before any
    // work is done. The table's own name is the file name.
    const auto file = fileFor(s.name);
    std::vector<uint8_t> archive;
    try {
        const auto plist = Support::PropertyListEncoder().encode(*this);
        // The property list is wrapped as a data object at the archive's root, which named()
        // recognises by its empty class name.
        archive = Support::KeyedArchiver::archivedData(Support::Data(plist));
    } catch (const std::exception&) {
        throw ConversionTableError::archivingFailed();
    }
    // A failed write leaves the old table.
    try {
        Support::replaceFile(file, archive);
    } catch (const std::system_error&) {
        throw ConversionTableError::archivingFailed();
    }
    // Reached only once the file has been replaced, so a failed save leaves the revision as it
    // was.
    ++revisionCounter();
    log()->info("Saved conversion table {}", s.name);
}

// `body` with row `range` in place, under the table's (shared) read lock, so
// that a conversion copies no row and conversions through one table run side
// by side.
template <typename F>
decltype(auto) ConversionTable::withRow(int64_t range, F&& body) const {
    return state_.withLock([&](const State& s) {
        // A table with three rows accepts ranges 0 to 2; -1 and 3 throw. The index is tested
        // before the row is touched, and the length test guarantees that front() and back() exist
        // for the bodies. A body should return a value, not a reference into the row, because the
        // lock ends with this call.
        if (range < 0 || range >= int64_t(s.dn2v.size()) || s.dn2v[size_t(range)].size() != rowLength)
            throw ConversionTableError::invalidRange();
        return body(s.dn2v[size_t(range)]);
    });
}

float ConversionTable::voltage(float dn, int64_t range) const {
    // The row supplies the values and the ramp the positions, so dn 10 is looked up where the row
    // holds entry 10. Unlike in dn(), the argument is not compared with the ends of the ramp here.
    return withRow(range, [&](const Row& r) { return Interpolation::quadratic(r, dnRamp(), dn); });
}
// Computed in float, so the result has only single precision although it is returned as a double.
double ConversionTable::voltage(double dn, int64_t range) const { return voltage(float(dn), range); }
std::vector<float> ConversionTable::voltage(const std::vector<float>& dn, int64_t range) const {
    return withRow(range, [&](const Row& r) { return Interpolation::quadratic(r, dnRamp(), dn); });
}
std::vector<float> ConversionTable::voltage(const std::vector<uint16_t>& dn, int64_t range) const {
    // A float holds every 16-bit integer exactly, so the widening loses nothing.
    return voltage(std::vector<float>(dn.begin(), dn.end()), range);
}
std::vector<double> ConversionTable::voltage(const std::vector<double>& dn) const {
    // This overload takes no range and uses row 0.
    const auto v = voltage(std::vector<float>(dn.begin(), dn.end()), 0);
    return std::vector<double>(v.begin(), v.end());
}

float ConversionTable::dn(float voltage, int64_t range) const {
    return withRow(range, [&](const Row& r) {
        // The row now serves as the positions, so it has to rise from front to back; if it fell,
        // no voltage would pass this test. With a row from -1 to 1, a voltage of 1.2 throws. The
        // negated form also refuses NaN.
        if (!(r.front() <= voltage && voltage <= r.back())) throw ConversionTableError::outOfBounds();
        return Interpolation::quadratic(dnRamp(), r, voltage);
    });
}
double ConversionTable::dn(double voltage, int64_t range) const { return dn(float(voltage), range); }
float ConversionTable::dn(uint16_t voltage, int64_t range) const { return dn(float(voltage), range); }

std::vector<float> ConversionTable::dn(const std::vector<float>& voltages, int64_t range) const {
    // The minimum and maximum of an empty list cannot be dereferenced, so it returns early. The
    // range is therefore not checked for empty input.
    if (voltages.empty()) return {};
    return withRow(range, [&](const Row& r) {
        const auto [low, high] = std::minmax_element(voltages.begin(), voltages.end());
        // Comparisons with NaN are false, so the minimum and maximum can miss one; it needs its
        // own scan. A single bad voltage rejects the whole list.
        const bool anyNaN = std::any_of(voltages.begin(), voltages.end(), [](float v) { return std::isnan(v); });
        if (anyNaN || !(r.front() <= *low && *high <= r.back())) throw ConversionTableError::outOfBounds();
        return Interpolation::quadratic(dnRamp(), r, voltages);
    });
}
std::vector<double> ConversionTable::dn(const std::vector<double>& voltages, int64_t range) const {
    const auto d = dn(std::vector<float>(voltages.begin(), voltages.end()), range);
    return std::vector<double>(d.begin(), d.end());
}
std::vector<uint16_t> ConversionTable::dnValues(const std::vector<float>& voltages) const {
    const auto d = dn(voltages, 0);
    std::vector<uint16_t> result(d.size());
    for (size_t i = 0; i < d.size(); ++i) {
        // Tested before the cast, which is undefined outside the 16-bit range. The open bounds are
        // those whose truncation still fits: -0.4 is raised to 0, 12.9 becomes 12 and 65535.5
        // becomes 65535, while -1, 65536 and NaN throw.
        if (!(d[i] > -1.0f && d[i] < 65536.0f)) throw ConversionTableError::outOfBounds();
        result[i] = uint16_t(std::trunc(std::max(d[i], 0.0f)));
    }
    return result;
}

void ConversionTable::encode(Support::Encoder& encoder) const {
    // One snapshot supplies all five fields, so they belong together even if another thread
    // replaces the state meanwhile. The keys must stay equal to those in decode(), or saved tables
    // no longer load.
    const State s = state_.read();
    auto c = encoder.keyedContainer();
    c.encode("name", s.name);
    c.encode("author", s.author);
    c.encode("version", s.version);
    c.encode("dn2v", s.dn2v);
    c.encode("baseLine", s.baseLine);
}

ConversionTable ConversionTable::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    State s;
    c.decode("name", s.name);
    c.decode("author", s.author);
    c.decode("version", s.version);
    c.decode("dn2v", s.dn2v);
    c.decode("baseLine", s.baseLine);
    ConversionTable table;
    // The state is stored in one step after all fields have been read, so a decoding error leaves
    // no half-filled table behind.
    table.state_.write(std::move(s));
    return table;
}

} // namespace Waveforms
