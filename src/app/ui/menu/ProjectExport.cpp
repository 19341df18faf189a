/*
 * Writes a project's packets, or the events made from them, as JSON text into a file that takes
 * its name only once it is complete. Both exports return without touching the file when the
 * project has no packet store. Otherwise the text is gathered in chunks, handed to a Destination
 * and made final by its commit, so an error thrown on the way leaves the commit undone.
 */
#include "app/ui/menu/ProjectExport.hpp"

#include <QSaveFile>

#include <ostream>
#include <streambuf>
#include <string>

#include "PacketHandler/exports/PacketExport.hpp"
#include "PacketHandler/exports/ScienceEventsWriter.hpp"
#include "PacketHandler/store/PacketData.hpp"
#include "app/project/Project.hpp"

namespace Corvale::ProjectExport {

namespace {

// What is gathered before one write to the file.
constexpr size_t chunkSize = size_t(1) << 20;

// Going out of scope without commit() makes QSaveFile discard what was written, so an exception in
// between needs no clean-up.
class Destination {
  public:
    explicit Destination(const QString& file) : file_(file) {
        // Only the finished file replaces what the name held before.
        file_.setDirectWriteFallback(false);
        if (!file_.open(QIODevice::WriteOnly)) throw ExportFailure(file_.errorString().toStdString());
    }
    void write(const char* bytes, size_t count) {
        if (count == 0) return;
        // A short write counts as a failure too, as the rest of the chunk would be lost.
        if (file_.write(bytes, qint64(count)) != qint64(count)) throw ExportFailure(file_.errorString().toStdString());
    }
    void commit() {
        if (!file_.commit()) throw ExportFailure(file_.errorString().toStdString());
    }

  private:
    QSaveFile file_;
};

// The science-event writer's stream, gathering chunks for the destination.
class DestinationBuffer : public std::streambuf {
  public:
    explicit DestinationBuffer(Destination& destination) : destination_(destination) { buffer_.reserve(chunkSize); }
    void flushChunk() {
        destination_.write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

  protected:
    // Takes all the bytes before looking at the size, so a chunk may pass chunkSize and still goes
    // out whole.
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        buffer_.append(bytes, size_t(count));
        if (buffer_.size() >= chunkSize) flushChunk();
        return count;
    }
    // The buffer sets no put area, so characters the stream puts singly arrive here and join the
    // same chunk.
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        const char c = traits_type::to_char_type(character);
        return xsputn(&c, 1) == 1 ? character : traits_type::eof();
    }

  private:
    // Not owned: the destination must outlive the buffer.
    Destination& destination_;
    std::string buffer_;
};

} // namespace

PacketsWritten exportPackets(const Project& project, const QString& file) {
    const auto store = project.packetData.read();
    PacketsWritten result;
    if (!store) return result;
    const auto packets = store->packets();
    Destination destination(file);
    std::string chunk;
    // The extra room lets the packet that crosses chunkSize fit without a reallocation, up to 4096
    // bytes of it.
    chunk.reserve(chunkSize + 4096);
    for (const auto& packet : packets) {
        if (!PacketHandler::appendPacketJSON(chunk, *packet)) {
            ++result.leftOut;
            continue;
        }
        ++result.packets;
        if (chunk.size() >= chunkSize) {
            destination.write(chunk.data(), chunk.size());
            chunk.clear();
        }
    }
    // The rest below chunkSize; an empty chunk is skipped by write().
    destination.write(chunk.data(), chunk.size());
    destination.commit();
    result.written = true;
    return result;
}

bool exportScienceEvents(const Project& project, const QString& file) {
    const auto store = project.packetData.read();
    if (!store) return false;
    const auto instrument = project.instrumentType();
    // These checks come before the Destination is made, so a false result leaves an existing file
    // alone.
    if (!PacketHandler::ScienceEventsWriter::hasRecords(instrument)) return false;
    const auto events = store->extractScienceEvents();
    if (events.empty()) return false;
    Destination destination(file);
    DestinationBuffer buffer(destination);
    std::ostream out(&buffer);
    PacketHandler::ScienceEventsWriter writer(out, instrument);
    for (const auto& event : events)
        writer.add(*event);
    writer.finish();
    out.flush();
    // The stream's flush does not reach the gathered text, since the buffer has no sync() of its
    // own. Without this call the last chunk would be missing from the committed file.
    buffer.flushChunk();
    destination.commit();
    return true;
}

} // namespace Corvale::ProjectExport
