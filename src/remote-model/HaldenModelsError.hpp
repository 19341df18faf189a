#pragma once
// The errors of the remote-database wire model: a payload that cannot be
// compressed or decompressed (one error whose text callers wrap in their own
// messages), a domain value that cannot be turned into its record, and a
// host-spacecraft table that cannot be used.

#include <string>

#include "Support/core/errors/Error.hpp"

namespace HaldenModels {

class HaldenModelsError : public Support::Error {
  public:
    HaldenModelsError(std::string caseName, const std::string& description)
        : Support::Error(std::move(caseName), description) {}

    // A record could not be made from a domain value ("Material (…) not found").
    static HaldenModelsError contentConversionFailed(const std::string& contentName, const std::string& reason) {
        return HaldenModelsError("contentConversionFailed", contentName + " could not be built: " + reason);
    }
    // The host-spacecraft table is unreadable or names a code twice.
    static HaldenModelsError invalidHostTable(const std::string& reason) {
        return HaldenModelsError("invalidHostTable", "Host spacecraft table: " + reason);
    }
};

// The payload codec's failure; `what()` is the codec's reason alone
// ("LZFSE is not supported on this platform", "truncated LZ4 block").
class CompressionError : public HaldenModelsError {
  public:
    CompressionError(bool decompressing, const std::string& reason)
        : HaldenModelsError(decompressing ? "uncompressionFailed" : "compressionFailed", reason) {}
};

} // namespace HaldenModels
