#pragma once
// One problem met while an event was assembled from its packets (a bad CRC, a
// missing data chunk, a failed decompression …) with the particulars as text.
// The spectrum object keeps a list of them with its event. The description is
// the case's prefix followed directly by the particulars. Keyed form:
// "rawValue" (the case number 0 to 15) and "associatedValue" (the text); any
// other number fails with ProcessingIssuesCodingError (unknownValue).

#include <cstdint>
#include <string>
#include <string_view>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/errors/Error.hpp"

namespace Events {

// The error of a case number outside the sixteen cases.
class ProcessingIssuesCodingError : public Support::Error {
  public:
    enum class Code { unknownValue };
    ProcessingIssuesCodingError() : Support::Error("unknownValue", "unknownValue") {}
    Code code() const { return Code::unknownValue; }
    friend bool operator==(const ProcessingIssuesCodingError&, const ProcessingIssuesCodingError&) { return true; }
};

class ProcessingIssues {
  public:
    enum class Case {
        fragmentMergingError,
        incompleteEvent,
        incompletePacket,
        invalidEventContent,
        missingEventDataChunk,
        missingEventPacket,
        notAvailableForFSW,
        riceDecodingError,
        undefinedPacketAPID,
        wrongEventDataLength,
        wrongEventNumber,
        wrongPacketCRC,
        wrongPacketMetadata,
        wrongPacketSyncPattern,
        wrongTavoDataContent,
        wrongTavoDataType,
    };
    using CodingError = ProcessingIssuesCodingError;

    ProcessingIssues(Case issue, std::string associatedValue)
        : case_(issue), associatedValue_(std::move(associatedValue)) {}
    // Throws CodingError for a number outside 0 to 15.
    ProcessingIssues(int64_t rawValue, std::string associatedValue);

    Case issue() const { return case_; }
    int64_t rawValue() const { return static_cast<int64_t>(case_); }
    const std::string& associatedValue() const { return associatedValue_; }
    std::string description() const;
    // The text in front of the particulars, exactly as shown.
    static std::string_view prefix(Case issue);

    void encode(Support::Encoder& encoder) const;
    static ProcessingIssues decode(const Support::Decoder& decoder);

  private:
    Case case_;
    std::string associatedValue_;
};

} // namespace Events
