/*
 * Builds the readable messages for grid-sensor text that fails to decode, and finds the
 * spectrometer catalogue among the resources. The message function picks a sentence by the kind of
 * error and appends the context text, which names the path of keys leading to the failure.
 */
#include "Instruments/definitions/InstrumentError.hpp"

#include "Support/core/streams/Paths.hpp"

namespace Instruments {

std::string contextDescription(const Support::DecodingError& error) {
    // Keys are quoted and separated by commas: grids followed by uuid gives ["grids", "uuid"], and
    // an empty path gives [].
    std::string path = "[";
    bool firstKey = true;
    for (const auto& key : error.codingPath().keys()) {
        if (!firstKey) path += ", ";
        path += "\"" + key.stringValue() + "\"";
        firstKey = false;
    }
    path += "]";
    return "Context(codingPath: " + path + ", debugDescription: \"" + error.debugDescription() +
           "\", underlyingError: nil)";
}

std::string gridSensorDecodingMessage(const Support::DecodingError& error) {
    using Kind = Support::DecodingError::Kind;
    const std::string dash = " \u2013 ";
    switch (error.kind()) {
    case Kind::typeMismatch:
        return "Failed to decode gridSensorDefinition data due to type mismatch" + dash + contextDescription(error);
    case Kind::valueNotFound:
        return "Failed to decode gridSensorDefinition data due to missing " + error.type() + " value" + dash +
               contextDescription(error);
    case Kind::keyNotFound:
        // The key may be absent, in which case the quotes in the message stay empty.
        return "Failed to decode gridSensorDefinition data due to missing key '" +
               (error.key() ? error.key()->stringValue() : std::string()) + "' not found" + dash +
               contextDescription(error);
    case Kind::dataCorrupted:
        return "Failed to decode gridSensorDefinition data because it appears to be invalid JSON" + dash +
               contextDescription(error);
    }
    // Reached only for a kind that no case above handles.
    return "Failed to decode gridSensorDefinition data - " + error.description();
}

const std::optional<std::filesystem::path>& spectrometersCatalogURL() {
    // Initialised on the first call, safely across threads. Absence is remembered too, so a file
    // added later is not noticed until the program restarts.
    static const std::optional<std::filesystem::path> location = []() -> std::optional<std::filesystem::path> {
        const auto path = Support::Paths::resourcesDirectory() / "Instruments" / "Spectrometers.plist";
        // With an error code the check reports a failed lookup as false instead of throwing, so it
        // ends as absent.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return path;
        return std::nullopt;
    }();
    return location;
}

} // namespace Instruments
