#pragma once
// Writes the science-event export one event at a time: "[", the records
// separated by ",", then "]" — the same text as encoding the whole list as one
// array, without holding the events. The records must all be of one kind and
// of the project's instrument; instruments without event records (qor, hek,
// unknown) have no export.
//
//   ScienceEventsWriter writer(file, InstrumentType::tavo);
//   for (const auto& event : events) writer.add(*event);
//   writer.finish();

#include <cstddef>
#include <ostream>
#include <typeinfo>

#include "Shardmill/base/InstrumentType.hpp"
#include "Shardmill/event/InstrumentEventContent.hpp"

namespace PacketHandler {

class ScienceEventsWriter {
public:
    ScienceEventsWriter(std::ostream& out, Shardmill::InstrumentType instrument);

    // Whether an instrument has event records to export (Tavo, Ruma).
    static bool hasRecords(Shardmill::InstrumentType instrument) {
        return instrument == Shardmill::InstrumentType::tavo || instrument == Shardmill::InstrumentType::ruma;
    }
    bool hasRecords() const { return hasRecords_; }
    // Appends one record. Throws `ExportError` "Undefined event DTO" for a
    // content of another instrument or of another kind than the first one,
    // and for any content when the instrument has no records.
    void add(const Shardmill::InstrumentEventContent& content);
    // Closes the array ("[]" when nothing was added).
    void finish();
    size_t count() const { return count_; }

private:
    std::ostream& out_;
    Shardmill::InstrumentType instrument_;
    bool hasRecords_;
    const std::type_info* kind_ = nullptr;
    size_t count_ = 0;
};

} // namespace PacketHandler
