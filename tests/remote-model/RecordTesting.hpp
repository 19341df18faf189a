#pragma once
// Helpers of the remote-model tests: the coders as the remote-database client
// sets them (dates as milliseconds since 1970), the failure of a decode, and
// a run of /usr/bin/python3 over text Corvale wrote.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "TelemetryWriter/TelemetryFile.hpp"

namespace HaldenModelsTesting {

inline Support::JSONEncoder remoteEncoder() {
    Support::JSONEncoder encoder;
    encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    encoder.outputFormatting.sortedKeys = true;
    return encoder;
}

inline Support::JSONDecoder remoteDecoder() {
    Support::JSONDecoder decoder;
    decoder.dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
    return decoder;
}

template <typename T> T decode(std::string_view json) { return remoteDecoder().decode<T>(json); }

template <typename T> std::string encode(const T& value) { return remoteEncoder().encode(value); }

// The error decoding `json` as T throws; none when it decodes.
template <typename T> std::optional<Support::DecodingError> decodingError(std::string_view json) {
    try {
        (void)decode<T>(json);
    } catch (const Support::DecodingError& error) {
        return error;
    }
    return std::nullopt;
}

// `json` (an object) with `key` replaced by `value`, or removed when value is
// empty.
inline std::string with(const std::string& json, const std::string& key, const std::string& value) {
    auto root = Support::JSONDecoder::parse(json);
    Support::CodingValue::Dictionary result;
    for (const auto& [k, v] : root.dictionary().entries())
        if (k != key) result.insertOrAssign(k, v);
    if (!value.empty()) result.insertOrAssign(key, Support::JSONDecoder::parse(value));
    return Support::JSONEncoder().write(Support::CodingValue(std::move(result)));
}

// The sorted key list of a JSON object, as "a,b,c".
inline std::string keysOf(std::string_view json) {
    const auto value = Support::JSONDecoder::parse(json);
    std::vector<std::string> keys;
    for (const auto& [key, member] : value.dictionary().entries())
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    std::string text;
    for (const auto& key : keys)
        text += (text.empty() ? "" : ",") + key;
    return text;
}

// Runs /usr/bin/python3 with `script`, the path of a file holding `input` as
// its first argument; returns its standard output, or none when it failed.
inline std::optional<std::string> runPython(const std::string& script, const std::string& input) {
    const TelemetryWriter::TemporaryDirectory dir;
    std::ofstream(dir / "script.py") << script;
    std::ofstream(dir / "input", std::ios::binary) << input;
    const std::string command =
        "/usr/bin/python3 " + (dir / "script.py").string() + " " + (dir / "input").string() + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    if (status != 0) {
        ADD_FAILURE() << "python3 failed: " << output;
        return std::nullopt;
    }
    return output;
}

} // namespace HaldenModelsTesting
