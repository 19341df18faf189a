#pragma once
// The built-in spectrometer catalogue (resources/Instruments/Spectrometers.plist):
// an array of plain dictionaries, one per built-in instrument, selected by
// their "id". The reader is lenient: a missing entry, or one of another kind,
// takes its default.

#include <filesystem>
#include <memory>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "Support/core/coding/CodingValue.hpp"

namespace Instruments {

std::shared_ptr<Spectrometer> spectrometerFromCatalogEntry(const Support::CodingValue::Dictionary& entry);
// The first entry whose "id" equals `catalogID`, or a default definition when
// none does. SpectrometerError::fileDoesNotExist when the catalogue is missing.
std::shared_ptr<Spectrometer> spectrometerFromCatalog(int64_t catalogID);
// The same from another catalogue file (a missing or unreadable file holds no entries).
std::shared_ptr<Spectrometer> spectrometerFromCatalog(int64_t catalogID, const std::filesystem::path& catalogue);
// The entries of a catalogue file; none when it cannot be read.
std::vector<Support::CodingValue::Dictionary> catalogEntries(const std::filesystem::path& catalogue);

namespace BuiltInIdentifier {
const Support::UUID& tavo();
const Support::UUID& qor();
const Support::UUID& ruma();
const Support::UUID& spare1();
const Support::UUID& spare2();
} // namespace BuiltInIdentifier

} // namespace Instruments
