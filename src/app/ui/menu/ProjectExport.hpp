#pragma once
// The Export menu's two files of a project, streamed into a QSaveFile so
// that a failure leaves no file behind and an existing file as it was:
//  - the packets: each packet's JSON text back to back, in the store's order
//    (the same bytes as `corvale project export --packets-json`); packets
//    that cannot be encoded are left out and counted;
//  - the science events: one JSON array of the events the science packets
//    make up, for Tavo and Ruma projects.
// Either writes nothing for a project without a packet store; the events
// also nothing when no event results or the instrument has no event records.
// Meant for a worker thread; a failure throws (PacketHandler::ExportError
// "Undefined event DTO" for events of mixed or foreign kinds, ExportFailure
// for files, the extractor's own errors).

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace Corvale {

class Project;

// A file that could not be written: the device's own text.
class ExportFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace ProjectExport {

struct PacketsWritten {
    bool written = false;
    int64_t packets = 0;
    int64_t leftOut = 0;
};

PacketsWritten exportPackets(const Project& project, const QString& file);
// Whether a file was written.
bool exportScienceEvents(const Project& project, const QString& file);

} // namespace ProjectExport

} // namespace Corvale
