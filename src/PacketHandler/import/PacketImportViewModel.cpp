/*
 * Holds the editing half of the import model: setters that change the set-up, the choice of an
 * instrument with its stored versions, and the way from a chosen file to permission to import. A
 * setter first announces its property on `objectWillChange` and then writes the field, so a
 * listener that reads the model during the announcement still sees the old value. A chosen file
 * becomes a bookmark of bytes, and `accessSourceFile` turns that back into a path, tests it, and
 * sets `rawDataSource_` and `canImport_`. Failures are caught here, logged and shown as an alert
 * instead of being thrown to the window. The destructor stops the running extraction and waits for
 * the worker threads.
 */
#include "PacketHandler/import/PacketImportViewModel.hpp"

#include <algorithm>
#include <fstream>
#include <limits>

#include <fmt/format.h>

#include "Instruments/spectrometer/Spectrometer+ReferenceDatabase.hpp"
#include "PacketHandler/PacketHandlerLogger.hpp"
#include "Support/core/streams/FileNames.hpp"

namespace PacketHandler {

using Shardmill::InstrumentType;

namespace {

const std::shared_ptr<spdlog::logger>& log() { return PacketHandlerLogger::logger(); }
using PacketHandlerLogger::errorText;

} // namespace

std::optional<int64_t> PacketImportViewModel::versionNumber(const std::string& text) {
    size_t at = 0;
    bool negative = false;
    // The sign is consumed here, so a second one, as in "--5", fails the digit test below.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Covers both the empty text and a lone sign, which would otherwise come out as 0.
    if (at == text.size()) return std::nullopt;
    // The digits are gathered unsigned because the magnitude of the smallest int64_t,
    // 9223372036854775808, is one more than the largest int64_t can hold.
    uint64_t magnitude = 0;
    const uint64_t limit =
        negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = uint64_t(c - '0');
        // Tests before multiplying, so that the magnitude never passes the limit. For
        // "9223372036854775808" the last step has magnitude 922337203685477580 and digit 8:
        // without a minus sign (limit - 8) / 10 is 922337203685477579, so the text is refused;
        // with one it is 922337203685477580, so the text is accepted.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // The smallest value is returned by name, since its magnitude does not fit an int64_t that
    // could then be negated.
    if (negative)
        return magnitude == uint64_t(std::numeric_limits<int64_t>::max()) + 1 ? std::numeric_limits<int64_t>::min()
                                                                              : -int64_t(magnitude);
    return int64_t(magnitude);
}

namespace {

// The flight software number that `updateInstrument` writes when the family changes. A new family
// needs a case here and in `fallbackFSWText`; without one it gets 0 and "Unknown".
int64_t defaultFSW(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo:
        return 9;
    case InstrumentType::qor:
        return 10;
    case InstrumentType::ruma:
        return 9;
    default:
        return 0;
    }
}

// Shown by `fswVersion` when the stored number has no description. The text depends on the family
// alone, not on the stored number, and names the same version as `defaultFSW`.
std::string fallbackFSWText(InstrumentType instrument) {
    switch (instrument) {
    case InstrumentType::tavo:
        return "FSW version 9";
    case InstrumentType::qor:
        return "FSW 10.0";
    case InstrumentType::ruma:
        return "FSW version 9";
    default:
        return "Unknown";
    }
}

// Falls back to the first entry when nothing is chosen or the identifier is not in the list. A
// name shown is therefore no proof of a choice: the set-up's identifier may still be empty.
std::string referenceName(const PacketImportViewModel::References& list, const std::optional<Support::UUID>& chosen) {
    if (list.empty()) return "";
    for (const auto& entry : list)
        if (chosen && entry.identifier == *chosen) return entry.name;
    return list.front().name;
}

// Names need not be unique, and the first match wins: with two entries called "A", choosing the
// second by name stores the identifier of the first. An unknown name gives none, which clears the
// choice.
std::optional<Support::UUID> referenceNamed(const PacketImportViewModel::References& list, const std::string& name) {
    for (const auto& entry : list)
        if (entry.name == name) return entry.identifier;
    return std::nullopt;
}

// The bytes that name a file: its absolute path.
std::vector<uint8_t> bookmark(const std::filesystem::path& file) {
    // The caller turns this exception into an alert. Whether the file exists is not tested here
    // but in `accessSourceFile`.
    if (file.empty()) throw std::invalid_argument("The file has no path");
    // A relative path is fixed against the working directory of this moment, so a later change of
    // directory does not make the bookmark name another file.
    const auto text = std::filesystem::absolute(file).string();
    return {text.begin(), text.end()};
}

// The reverse of `bookmark`: the bytes are taken as the path's characters, unchanged.
std::filesystem::path resolve(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) throw std::invalid_argument("The bookmark names no file");
    return std::filesystem::path(std::string(bytes.begin(), bytes.end()));
}

// Directories and missing files are refused without an exception, through the error code. The file
// is then really opened, because being a regular file does not say that this process may read it.
bool isReadable(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    return bool(in);
}

} // namespace

// The constructor is private, so `std::make_shared` cannot reach it. Shared ownership is required:
// the worker threads and dispatched tasks get their weak pointers from `weak_from_this`, which
// yields an empty one for an object no shared pointer owns.
std::shared_ptr<PacketImportViewModel> PacketImportViewModel::make(PacketImportSetup setup, References lineCatalogs,
                                                                   References spectrumTemplates,
                                                                   References compositionTypesCatalogs,
                                                                   References targets, Dispatch dispatch,
                                                                   DefinitionLoads loads) {
    return std::shared_ptr<PacketImportViewModel>(new PacketImportViewModel(
        std::move(setup), std::move(lineCatalogs), std::move(spectrumTemplates), std::move(compositionTypesCatalogs),
        std::move(targets), std::move(dispatch), std::move(loads)));
}

PacketImportViewModel::PacketImportViewModel(PacketImportSetup setup, References lineCatalogs,
                                             References spectrumTemplates, References compositionTypesCatalogs,
                                             References targets, Dispatch dispatch, DefinitionLoads loads)
    : importSetup_(std::move(setup)), instrumentStartTime_(Support::Date::now()),
      lineCatalogs_(std::move(lineCatalogs)), spectrumTemplates_(std::move(spectrumTemplates)),
      compositionTypesCatalogs_(std::move(compositionTypesCatalogs)), targets_(std::move(targets)),
      dispatch_(std::move(dispatch)), loads_(std::move(loads)) {}

// The stop is requested before the join, which otherwise would wait for the whole read. Tasks the
// workers still dispatch hold only weak pointers, which have expired by now, so they find no model
// and do nothing to it.
PacketImportViewModel::~PacketImportViewModel() {
    progressObservation_.cancel();
    if (extractor_) extractor_->requestStop();
    join();
}

// Blocks the calling thread, so `dispatch` must only queue its function: if it waited for the
// owner's thread to run it while that thread waits here, neither would go on. Ended threads stay
// in the list until this call clears them.
void PacketImportViewModel::join() {
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
    workers_.clear();
}

void PacketImportViewModel::setSelectedTab(Tab tab) {
    announce(Property::selectedTab);
    selectedTab_ = tab;
}

void PacketImportViewModel::setInstrumentStartTime(Support::Date date) {
    announce(Property::instrumentStartTime);
    instrumentStartTime_ = date;
}

void PacketImportViewModel::setCanImport(bool value) {
    announce(Property::canImport);
    canImport_ = value;
}

void PacketImportViewModel::setIsImporting(bool value) {
    announce(Property::isImporting);
    isImporting_ = value;
}

void PacketImportViewModel::setImportProgress(double value) {
    announce(Property::importProgress);
    importProgress_ = value;
}

// The alert is stored before the announcement, so that a listener woken by it can already read the
// text. `dismissAlert` goes the other way round and clears the text last.
void PacketImportViewModel::raise(PacketHandlerAlert alert) {
    alert_ = std::move(alert);
    announce(Property::presentAlert);
    presentAlert_ = true;
}

void PacketImportViewModel::dismissAlert() {
    announce(Property::presentAlert);
    presentAlert_ = false;
    alert_.reset();
}

// ---- forwarding properties ----

void PacketImportViewModel::setInstrument(InstrumentType instrument) {
    // Choosing the same instrument again must not run `updateInstrument`, which would replace the
    // chosen version and flight software with defaults.
    if (instrument == importSetup_.instrument) return;
    announce(Property::importSetup);
    importSetup_.instrument = instrument;
    updateInstrument(instrument);
}

void PacketImportViewModel::setInstrumentVersion(int64_t version) {
    if (version == importSetup_.instrumentVersion) return;
    announce(Property::importSetup);
    importSetup_.instrumentVersion = version;
}

std::string PacketImportViewModel::fswVersion() const {
    return Shardmill::fswDescription(importSetup_.instrument, importSetup_.fsw)
        .value_or(fallbackFSWText(importSetup_.instrument));
}

// A text that the family does not know is ignored: the old number stays and nothing is announced.
void PacketImportViewModel::setFswVersion(const std::string& text) {
    const auto number = Shardmill::fsw(importSetup_.instrument, text);
    if (!number) return;
    announce(Property::importSetup);
    importSetup_.fsw = *number;
}

// Defines a setter that announces and then stores. Unlike `setInstrumentVersion` it does not
// compare first, so writing the value already held is announced too.
#define PACKET_IMPORT_FORWARD(Setter, field, Type)                                                                     \
    void PacketImportViewModel::Setter(Type value) {                                                                   \
        announce(Property::importSetup);                                                                               \
        importSetup_.field = std::move(value);                                                                         \
    }
PACKET_IMPORT_FORWARD(setMissionPhase, missionPhase, MissionPhase)
PACKET_IMPORT_FORWARD(setIsSFDUWrapped, isSFDUWrapped, bool)
PACKET_IMPORT_FORWARD(setHasUmsHeader, hasUmsHeader, bool)
PACKET_IMPORT_FORWARD(setIsBDSEmulator, isBDSEmulator, bool)
PACKET_IMPORT_FORWARD(setIsADP, isADP, bool)
PACKET_IMPORT_FORWARD(setInstrumentEpoch, instrumentEpoch, Support::Date)
PACKET_IMPORT_FORWARD(setInstrumentTimezone, instrumentTimezone, InstrumentTimezone)
PACKET_IMPORT_FORWARD(setMetaKernel, metaKernel, std::optional<std::filesystem::path>)
#undef PACKET_IMPORT_FORWARD

std::string PacketImportViewModel::dataSourceName() const {
    return Support::fileNameWithoutExtension(importSetup_.dataSource).value_or("");
}

std::string PacketImportViewModel::metaKernelName() const {
    return Support::fileNameWithoutExtension(importSetup_.metaKernel).value_or("");
}

std::string PacketImportViewModel::lineCatalogName() const {
    return referenceName(lineCatalogs_, importSetup_.lineCatalog);
}
void PacketImportViewModel::setLineCatalogName(const std::string& name) {
    announce(Property::importSetup);
    importSetup_.lineCatalog = referenceNamed(lineCatalogs_, name);
}
std::string PacketImportViewModel::spectrumTemplateName() const {
    return referenceName(spectrumTemplates_, importSetup_.spectrumTemplate);
}
void PacketImportViewModel::setSpectrumTemplateName(const std::string& name) {
    announce(Property::importSetup);
    importSetup_.spectrumTemplate = referenceNamed(spectrumTemplates_, name);
}
std::string PacketImportViewModel::compositionTypesCatalogName() const {
    return referenceName(compositionTypesCatalogs_, importSetup_.compositionTypeCatalog);
}
void PacketImportViewModel::setCompositionTypesCatalogName(const std::string& name) {
    announce(Property::importSetup);
    importSetup_.compositionTypeCatalog = referenceNamed(compositionTypesCatalogs_, name);
}
std::string PacketImportViewModel::targetName() const { return referenceName(targets_, importSetup_.target); }
void PacketImportViewModel::setTargetName(const std::string& name) {
    announce(Property::importSetup);
    importSetup_.target = referenceNamed(targets_, name);
}

bool PacketImportViewModel::hasReferences() const {
    return !lineCatalogs_.empty() || !spectrumTemplates_.empty() || !compositionTypesCatalogs_.empty() ||
           !targets_.empty();
}

// ---- versions ----

bool PacketImportViewModel::loadVersions(InstrumentType instrument, bool updating) {
    // Three outcomes are told apart: an exception is a failure, while no list at all and an empty
    // list both count as no stored versions.
    std::optional<std::vector<std::string>> texts;
    try {
        texts = Instruments::availableVersions(std::string(Shardmill::description(instrument)), false);
    } catch (...) {
        const auto error = std::current_exception();
        log()->error("Failed to load Spectrometer versions: {}", errorText(error));
        (void)updating;
        raise(PacketHandlerAlert("Failed to load Spectrometer versions", error));
        return false;
    }
    // Texts that are not numbers are skipped and the order is kept: "1", "x", "3" gives 1 and 3.
    // The member is replaced only after a successful load, so a failed one leaves the earlier
    // list.
    std::vector<int64_t> versions;
    for (const auto& text : texts.value_or(std::vector<std::string>{}))
        if (auto number = versionNumber(text)) versions.push_back(*number);
    instrumentVersions_ = std::move(versions);
    return true;
}

void PacketImportViewModel::setVersion(int64_t version) {
    if (version == importSetup_.instrumentVersion) return;
    announce(Property::importSetup);
    importSetup_.instrumentVersion = version;
}

void PacketImportViewModel::updateInstrument(InstrumentType instrument) {
    // Usually one pass. The announcement in `setVersion` can lead a listener to change the
    // instrument, and a direct caller may pass one that is not yet set. In both cases the
    // instrument is written and the versions are loaded again, so that list, version and
    // instrument belong together at the end.
    for (;;) {
        if (!loadVersions(instrument, true)) return;
        // Takes the last version in stored order, or 1 when none is stored.
        setVersion(instrumentVersions_.empty() ? 1 : instrumentVersions_.back());
        if (importSetup_.instrument == instrument) break;
        announce(Property::importSetup);
        importSetup_.instrument = instrument;
    }
    // Flags are only cleared here, never set: tavo keeps `hasUmsHeader` and `isADP`, qor keeps
    // `isSFDUWrapped`, and other families lose all three. Going from tavo to ruma thus gives
    // flight software 9 with all three off.
    importSetup_.fsw = defaultFSW(instrument);
    if (instrument != InstrumentType::tavo) importSetup_.hasUmsHeader = false;
    if (instrument != InstrumentType::qor) importSetup_.isSFDUWrapped = false;
    if (instrument != InstrumentType::tavo) importSetup_.isADP = false;
}

void PacketImportViewModel::loadInstrumentVersions() {
    // A version that is still stored is kept; otherwise the highest one is taken. With 2, 5 and 3
    // stored, a set-up with version 4 moves to 5. After a failed load the version stays, and the
    // steps below still run.
    if (loadVersions(importSetup_.instrument, false)) {
        const auto& versions = instrumentVersions_;
        if (std::find(versions.begin(), versions.end(), importSetup_.instrumentVersion) == versions.end())
            setVersion(versions.empty() ? 1 : *std::max_element(versions.begin(), versions.end()));
    }
    setSelectedTab(Tab::packets);
    // Comes before the socket test, because a bookmark that cannot be opened lowers `canImport_`,
    // and a socket import has to raise it again.
    accessSourceFile();
    // A socket import chooses no file: its socket is checked when Import is pressed.
    if (importSetup_.source == PacketImportSetup::Source::socket) setCanImport(true);
}

// ---- the source file ----

void PacketImportViewModel::setSourceFile(const std::optional<std::filesystem::path>& file) {
    if (!file) return;
    try {
        importSetup_.dataSourceBookmark = bookmark(*file);
    } catch (...) {
        const auto error = std::current_exception();
        log()->error("Failed to set the CCSDS source file: {}", errorText(error));
        // The source is cleared and importing disabled before the alert is announced, so that a
        // listener sees the final state. `raise` would announce at once.
        alert_ = PacketHandlerAlert("Failed to set the CCSDS source file", error);
        rawDataSource_.reset();
        importSetup_.dataSource.reset();
        setCanImport(false);
        announce(Property::presentAlert);
        presentAlert_ = true;
        return;
    }
    announce(Property::importSetup);
    importSetup_.dataSource = *file;
    accessSourceFile();
}

void PacketImportViewModel::accessSourceFile() {
    // Without a bookmark nothing changes, not even `canImport_`.
    if (!importSetup_.dataSourceBookmark) return;
    std::filesystem::path file;
    try {
        file = resolve(*importSetup_.dataSourceBookmark);
    } catch (...) {
        const auto error = std::current_exception();
        log()->error("No permission to access CCSDS file: {}", errorText(error));
        alert_ = PacketHandlerAlert("Do not have permission to access CCSDS file", error);
        setCanImport(false);
        announce(Property::presentAlert);
        presentAlert_ = true;
        return;
    }
    if (!isReadable(file)) {
        log()->error("Failed to start scoped access to CCSDS directory");
        alert_ = PacketHandlerAlert("Failed to start scoped access to CCSDS directory");
        setCanImport(false);
        announce(Property::presentAlert);
        presentAlert_ = true;
        return;
    }
    // The path is set before importing is allowed, since a file import started without it ends at
    // once with no result.
    rawDataSource_ = file;
    setCanImport(true);
}

// Forgets only the path in use. The bookmark stays in the set-up, so `accessSourceFile` can open
// the same file again.
void PacketImportViewModel::endAccess() { rawDataSource_.reset(); }

// The line is copied into the task, as the caller's string may be gone when the task runs. The
// weak pointer keeps a queued line from prolonging the model's life; once the model is gone, the
// line is dropped.
void PacketImportViewModel::report(const std::string& line) {
    dispatch_([weak = weak_from_this(), line] {
        if (auto self = weak.lock()) self->reportSubject.send(line);
    });
}

} // namespace PacketHandler
