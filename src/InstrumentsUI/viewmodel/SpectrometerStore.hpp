#pragma once
// Where the instrument editor reads and writes definitions: the reference
// database, or with `archive` the instrument archives of the current
// project's spectrometers directory. A missing store is an error here
// (noDataBaseConnection, or directoryDoesNotExist for the archives), never a
// load or save that silently does nothing. Failures are the Instruments
// module's SpectrometerError or the ReferenceDatabaseError.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Instruments/spectrometer/Spectrometer.hpp"

namespace InstrumentsUI::SpectrometerStore {

void load(Instruments::Spectrometer& spectrometer, const Support::UUID& uuid, bool archive);
void load(Instruments::Spectrometer& spectrometer, const std::string& family, int64_t version, bool archive);
std::optional<std::vector<std::string>> families(bool archive);
// Decimal texts.
std::optional<std::vector<std::string>> versions(const std::string& family, bool archive);
std::optional<int64_t> lastVersion(const std::string& family, bool archive);
void save(const std::shared_ptr<Instruments::Spectrometer>& spectrometer, bool archive);
void remove(const std::shared_ptr<Instruments::Spectrometer>& spectrometer, bool archive);

} // namespace InstrumentsUI::SpectrometerStore
