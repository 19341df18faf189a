#pragma once
// The metadata record of an accountability data product (ADP) file: one line
// of JSON (identifier, version, completeness, spacecraft-clock span), a line
// feed, then the telemetry. The packet import reads the record, keeps it with
// the project, and skips `metadataLength` + 1 bytes before extracting packets.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "Support/core/values/Enumeration.hpp"

namespace Support {
class Encoder;
class Decoder;
} // namespace Support

namespace Shardmill {

struct AccountabilityDataProduct {
    // How complete the product is; coded as its raw text.
    enum class Status { complete, incomplete, partial };

    std::string created;
    int64_t aid = 0;
    std::string aidHex;
    std::string version;
    Status status = Status::complete;
    std::optional<std::string> comment;
    std::map<std::string, std::string> startSclk;
    std::map<std::string, std::string> endSclk;

    // Reads the metadata block of the file at `url` (member names in snake
    // case are matched after conversion). Throws ShardmillError: `invalidURL`
    // when the file cannot be read, `adpWrongMetaDataLength` without a line
    // feed, `adpDecodingError` when the block is no such record.
    static AccountabilityDataProduct read(const std::optional<std::filesystem::path>& url);

    // The number of bytes before the first line feed of the file; only that
    // far is read. Throws as `read`.
    static int64_t metadataLength(const std::optional<std::filesystem::path>& url);

    // The record under the keys "created", "aid", "aidHex", "version",
    // "status", "comment" (left out when absent), "startSclk", "endSclk".
    void encode(Support::Encoder& encoder) const;
    static AccountabilityDataProduct decode(const Support::Decoder& decoder);
};

} // namespace Shardmill

template <>
struct Support::EnumTable<Shardmill::AccountabilityDataProduct::Status> {
    using T = Shardmill::AccountabilityDataProduct::Status;
    static constexpr std::array<EnumEntry<T, std::string_view>, 3> entries{{
        {T::complete, "COMPLETE", "COMPLETE"},
        {T::incomplete, "INCOMPLETE", "INCOMPLETE"},
        {T::partial, "PARTIAL", "PARTIAL"},
    }};
};
