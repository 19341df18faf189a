#pragma once
// The errors of the conversions from remote-database records, the sink for
// damaged waveform blocks met while importing, and the location of the
// built-in instrument catalogue.

#include <filesystem>
#include <optional>
#include <string>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/errors/Error.hpp"
#include "Support/core/values/UUID.hpp"

namespace Instruments {

class HaldenInstrumentError : public Support::Error {
public:
    enum class Kind { undefinedProperty, waveformUncompressionFailed, failedJSONDecoding };

    static HaldenInstrumentError undefinedProperty(const std::string& key) {
        return {Kind::undefinedProperty, "undefinedProperty", "Undefined property: " + key, key};
    }
    static HaldenInstrumentError waveformUncompressionFailed(const std::string& text) {
        return {Kind::waveformUncompressionFailed, "waveformUncompressionFailed",
                "Waveform uncompression failed " + text, text};
    }
    static HaldenInstrumentError failedJSONDecoding(const std::string& text) {
        return {Kind::failedJSONDecoding, "failedJSONDecoding", "JSON decoding failed: " + text, text};
    }

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

private:
    HaldenInstrumentError(Kind kind, std::string caseName, const std::string& description, std::string text)
        : Support::Error(std::move(caseName), description), kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

// The message of a grid-sensor text that does not decode, after the kind of
// decoding error.
std::string gridSensorDecodingMessage(const Support::DecodingError& error);
// A decoding error's context as the messages show it.
std::string contextDescription(const Support::DecodingError& error);

// Receives the sample blocks of remote waveform records that could not be
// unpacked. May be called from any thread.
class InstrumentImportIssues {
public:
    virtual ~InstrumentImportIssues() = default;
    virtual void addDamagedWaveform(const Support::UUID& definitionID, const std::string& message) = 0;
};

// resources/Instruments/Spectrometers.plist; absent when the resources hold
// no such file. Looked up once.
const std::optional<std::filesystem::path>& spectrometersCatalogURL();

} // namespace Instruments
