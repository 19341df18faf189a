/*
 * Turns an issue into display text and moves it to and from its stored form. The case number links
 * the parts: it indexes the prefix table for the description, is what encode writes, and on
 * decoding passes the range check in the constructor.
 */
#include "events/records/ProcessingIssues.hpp"

#include <array>

namespace Events {

namespace {
// By case number. The sync-pattern text belongs to wrongTavoDataContent, and
// wrongPacketSyncPattern shows the metadata text: documents and users know
// the issues by these texts.
constexpr std::array<std::string_view, 16> prefixes{
    "Event data fragment merging error: ",
    "Insufficient packet data to complete event ",
    "Incomplete instrument package ",
    "Invalid event data container  ",
    "Missing Event Data Chunk: ",
    "Missing Event Data Packet: ",
    "Not supported for this FSW version: ",
    "Rice decoding failed: ",
    "Undefined packet APID: ",
    "Wrong event data length ",
    "Wrong Event Nymber: ",
    "Wrong packet CRC ",
    "Wrong packet metadata ",
    "Wrong packet metadata ",
    "Wrong packet sync pattern ",
    "Wrong TAVO Science Data Type ",
};
} // namespace

ProcessingIssues::ProcessingIssues(int64_t rawValue, std::string associatedValue)
    : case_(Case::fragmentMergingError), associatedValue_(std::move(associatedValue)) {
    // Checked before the cast, so case_ holds its placeholder until the number is known to have a
    // prefix: 15 passes, 16 and -1 throw.
    if (rawValue < 0 || rawValue >= int64_t(prefixes.size())) throw CodingError();
    case_ = static_cast<Case>(rawValue);
}

// Indexes without a bounds check, so the table must keep the order and length of Case.
std::string_view ProcessingIssues::prefix(Case issue) { return prefixes[static_cast<size_t>(issue)]; }

std::string ProcessingIssues::description() const { return std::string(prefix(case_)) + associatedValue_; }

void ProcessingIssues::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("rawValue", rawValue());
    c.encode("associatedValue", associatedValue_);
}

ProcessingIssues ProcessingIssues::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    const auto raw = c.decode<int64_t>("rawValue");
    auto text = c.decode<std::string>("associatedValue");
    // The checking constructor rejects a stored number that has no case.
    return ProcessingIssues(raw, std::move(text));
}

} // namespace Events
