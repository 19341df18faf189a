/*
 * Streams records into a JSON array, keeping only their number and the first one's type to decide
 * on separators and acceptance.
 */
#include "PacketHandler/exports/ScienceEventsWriter.hpp"

#include "PacketHandler/exports/PacketExport.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

namespace PacketHandler {

namespace {

// Lets a content of any concrete kind be encoded on its own.
struct EncodableContent {
    const Shardmill::InstrumentEventContent* content;
    void encode(Support::Encoder& encoder) const { content->encode(encoder); }
};

} // namespace

ScienceEventsWriter::ScienceEventsWriter(std::ostream& out, Shardmill::InstrumentType instrument)
    : out_(out), instrument_(instrument), hasRecords_(hasRecords(instrument)) {}

void ScienceEventsWriter::add(const Shardmill::InstrumentEventContent& content) {
    const std::type_info& kind = typeid(content);
    if (!hasRecords_ || content.instrumentType() != instrument_ || (kind_ && *kind_ != kind))
        throw ExportError("Undefined event DTO");
    // Type information lives as long as the program, so the pointer outlasts the content.
    kind_ = &kind;
    // Encoded in full before anything is written, so a throwing encoder leaves the stream and
    // count unchanged.
    const std::string record = Support::JSONEncoder().encode(EncodableContent{&content});
    out_ << (count_++ == 0 ? "[" : ",") << record;
}

void ScienceEventsWriter::finish() { out_ << (count_ == 0 ? "[]" : "]"); }

} // namespace PacketHandler
