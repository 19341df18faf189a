#pragma once
// The fields the metadata blocks of Ruma and Tavo science packets share, and
// their keyed form, written once: which event the packet belongs to (AID,
// event number, event time), what it carries (data type and content), where
// the fragment sits, how it is coded, the on-board category and quality, the
// flight-software version and the block as given. `RumaPacketMetadata` and
// `TavoPacketMetadata` add their own layouts.

#include <cstdint>
#include <optional>
#include <vector>

#include "Support/core/coding/Coding.hpp"

namespace Shardmill {

template <typename DataType, typename Content, typename FSW, FSW defaultVersion>
struct SciencePacketMetadataFields {
    uint32_t aid = 0;
    DataType dataType = DataType::undefined;
    Content dataContent;
    bool isFragmented = false;
    bool isCompressed = false;
    bool isPacked = false;
    uint32_t category = 0;
    uint32_t quality = 0;
    uint16_t eventNumber = 0;
    uint32_t eventTime = 0;
    // Where this packet's data starts within its channel, in 32-bit words.
    uint32_t fragmentOffset = 0;
    FSW fswVersion = defaultVersion;
    // The block exactly as given; absent only when decoded from a document without it.
    std::optional<std::vector<uint8_t>> rawData;

    friend bool operator==(const SciencePacketMetadataFields&, const SciencePacketMetadataFields&) = default;

protected:
    // "aid", "eventNumber", "fswVersion" and "rawData" (null when absent).
    void encodeIdentity(Support::KeyedEncodingContainer& c) const {
        c.encode("aid", aid);
        c.encode("eventNumber", eventNumber);
        c.encode("fswVersion", fswVersion);
        if (rawData)
            c.encode("rawData", Support::Data(*rawData));
        else
            c.encodeNil("rawData");
    }
    // "dataType", "dataContent", "isFragmented", "isCompressed", "fragmentOffset".
    void encodeFragment(Support::KeyedEncodingContainer& c) const {
        c.encode("dataType", dataType);
        c.encode("dataContent", dataContent);
        c.encode("isFragmented", isFragmented);
        c.encode("isCompressed", isCompressed);
        c.encode("fragmentOffset", fragmentOffset);
    }
    // "isPacked", "category", "quality", "eventTime".
    void encodeProcessing(Support::KeyedEncodingContainer& c) const {
        c.encode("isPacked", isPacked);
        c.encode("category", category);
        c.encode("quality", quality);
        c.encode("eventTime", eventTime);
    }

    // The same keys, each optional but "aid"; "rawData" last.
    void decodeFragment(const Support::KeyedDecodingContainer& c) {
        c.decodeIfPresent("dataType", dataType);
        c.decodeIfPresent("dataContent", dataContent);
        c.decodeIfPresent("isFragmented", isFragmented);
        c.decodeIfPresent("isCompressed", isCompressed);
        c.decodeIfPresent("fragmentOffset", fragmentOffset);
    }
    void decodeProcessing(const Support::KeyedDecodingContainer& c) {
        c.decodeIfPresent("isPacked", isPacked);
        c.decodeIfPresent("category", category);
        c.decodeIfPresent("quality", quality);
        c.decodeIfPresent("eventTime", eventTime);
    }
    void decodeRawData(const Support::KeyedDecodingContainer& c) {
        if (const auto raw = c.decodeIfPresent<Support::Data>("rawData"))
            rawData = std::vector<uint8_t>(raw->begin(), raw->end());
    }
};

} // namespace Shardmill
