/*
 * Converts a project to and from the bytes of its document and moves those bytes to and from disk.
 * For saving, an outline tree is built first, then packets and spectra are encoded one by one
 * while the archive is being written, so encoding errors can surface in the middle of a write.
 * Loading goes the other way: file bytes, archive, property list, project. Failures caught on
 * these paths are rethrown as ProjectError with the original exception attached.
 */
#include "app/project/ProjectFile.hpp"

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>

#include "Support/core/streams/FileReplacement.hpp"
#include "Support/documents/BinaryPropertyListWriter.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "Support/documents/PropertyListDecoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"
#include "app/project/Project+Coding.hpp"
#include "app/project/ProjectCodingKeys.hpp"
#include "app/project/ProjectError.hpp"
#include "events/spectrum/Spectrum.hpp"

namespace Corvale::ProjectFile {

using ErrorType = ProjectError::ErrorType;

namespace {

// The project's property list: the record's outline as a tree, and the
// packets and spectra as made parts, each encoded when the list reaches it,
// on several threads and a bounded number at a time, so that a save holds
// little beside the project itself.
class PropertyList {
  public:
    // Takes the store pointer and a copy of the spectrum list once, so the counts given to the
    // writer and the items encoded later come from the same lists. The packets and spectra
    // themselves are shared, not copied.
    explicit PropertyList(const Project& project)
        : store_(project.packetData.read()), spectra_(project.spectra.read()) {
        Support::Encoder outline(root_, options_);
        encodeRecordOutline(project, outline);
        // Without a packet store there are no packet parts, only the spectra. With one, the
        // outline must already hold a packetData entry, because its slot is filled in place.
        if (store_) {
            Support::CodingValue* slot = root_.dictionary().find(name(ProjectCodingKeys::packetData));
            Support::Encoder storeOutline(*slot, options_);
            arrays_ = store_->encodeOutline(storeOutline);
            // One part per stored array: 500 packets make a part of size 500 whose function
            // encodes packet i on request. The function keeps a reference to the element of
            // arrays_, so arrays_ must be complete before this loop and not change afterwards.
            for (const auto& array : arrays_)
                made_.push_back({slot->find(array.key), array.packets.size(), [this, &array](size_t i) {
                                     Support::CodingValue value;
                                     Support::Encoder e(value, options_);
                                     // Value and encoder are local to the call, so calls for
                                     // different packets share no output.
                                     array.packets[i]->encode(e);
                                     return value;
                                 }});
        }
        made_.push_back({root_.find(name(ProjectCodingKeys::spectra)), spectra_.size(), [this](size_t i) {
                             Support::CodingValue value;
                             Support::Encoder e(value, options_);
                             Support::Coding<Events::Spectrum>::encode(e, *spectra_[i]);
                             return value;
                         }});
    }
    // The part functions capture this; in a copy they would still point at the source object.
    // Deleting the copy also rules out moving, which is why write() constructs its list in place.
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;

    // The keyed archive around the list, into a sink that can overwrite, or as bytes.
    void writeArchive(Support::ByteSink& sink) const { Support::KeyedArchiver::writeArchivedStream(writeList(), sink); }
    std::vector<uint8_t> archive() const { return Support::KeyedArchiver::archivedStream(writeList()); }

  private:
    // The returned function refers to this object and must not outlive it.
    std::function<void(Support::ByteSink&)> writeList() const {
        return
            [this](Support::ByteSink& into) { Support::BinaryPropertyListWriter::writeStreamed(root_, made_, into); };
    }

    // Members are initialised in this order: options_ is taken from encoder_, so encoder_ has to
    // stand before it.
    const Support::PropertyListEncoder encoder_;
    const Support::CodingOptions options_ = encoder_.codingOptions();
    const std::shared_ptr<PacketHandler::PacketData> store_;
    const std::vector<Project::SpectrumPointer> spectra_;
    Support::CodingValue root_;
    std::vector<PacketHandler::PacketData::StoredArray> arrays_;
    std::vector<Support::BinaryPropertyListWriter::MadePart> made_;
};

// Call it only from a catch block: current_exception() supplies the cause and would be null
// elsewhere.
ProjectError archiveFailure(const std::exception& error) {
    return ProjectError(ErrorType::archiveError, error.what(), "ProjectFile::data", std::current_exception());
}

} // namespace

std::vector<uint8_t> data(const Project& project) {
    try {
        // The temporary lives until archive() has returned, so the functions that point into it
        // stay valid throughout.
        return PropertyList(project).archive();
    } catch (const std::exception& error) {
        throw archiveFailure(error);
    }
}

std::shared_ptr<Project> project(std::span<const uint8_t> bytes) {
    Support::Data plist;
    try {
        plist = Support::KeyedUnarchiver::unarchivedData(bytes);
    } catch (const std::exception& error) {
        throw ProjectError(ErrorType::unarchiveError, error.what(), "ProjectFile::project", std::current_exception());
    }
    // Stands outside the try block because this call reports its failures as ProjectError already
    // and would otherwise be wrapped twice.
    return projectFromPropertyList(plist);
}

std::shared_ptr<Project> projectFromPropertyList(std::span<const uint8_t> plist) {
    try {
        const Support::PropertyListDecoder decoder;
        const Support::CodingValue root = Support::PropertyListSerialization::value(plist);
        return Support::decodeFromValue<std::shared_ptr<Project>>(root, decoder.codingOptions());
    } catch (const std::exception& error) {
        throw ProjectError(ErrorType::unarchiveError, error.what(), "ProjectFile::project", std::current_exception());
    }
}

void write(const Project& project, const std::filesystem::path& target) {
    std::optional<PropertyList> plist;
    try {
        // The outline is built before the target is involved, so a failure here leaves the file
        // alone.
        plist.emplace(project);
    } catch (const std::exception& error) {
        throw archiveFailure(error);
    }
    try {
        // Packets and spectra are encoded inside this call, so file and encoding errors both come
        // out of it. std::system_error derives from std::exception and has to be caught first, or
        // a file error would be reported as archiveError.
        Support::replaceFileStreamed(target, [&](Support::ByteSink& sink) { plist->writeArchive(sink); });
    } catch (const std::system_error& error) {
        throw ProjectError(ErrorType::fileOperationError, error.what(), "ProjectFile::write", std::current_exception());
    } catch (const std::exception& error) {
        // The project could not be encoded, or a packet or spectrum failed to.
        throw archiveFailure(error);
    }
}

std::shared_ptr<Project> read(const std::filesystem::path& file) {
    std::error_code code;
    // The overload with an error code does not throw: a directory, a missing path or a failed
    // status query all give false and end as fileDoesNotExist.
    if (!std::filesystem::is_regular_file(file, code))
        throw ProjectError(ErrorType::fileDoesNotExist, file.string(), "ProjectFile::read");
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ProjectError(ErrorType::fileOperationError, file.string(), "ProjectFile::read");
    return project(bytes);
}

} // namespace Corvale::ProjectFile
