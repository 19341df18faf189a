#include "app/project/ProjectFile.hpp"

#include <fstream>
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

// Calls `body` with the project's property list, planned but not yet
// written. Only the record's outline is held as a tree; the packet store and
// each spectrum are encoded when the list is planned and again when it is
// written, one at a time, so that a save holds about one spectrum's tree
// beside the shared strings and numbers. ProjectError archiveError when the
// project cannot be encoded.
template <typename Body> auto withPropertyList(const Project& project, Body&& body) {
    const Support::PropertyListEncoder encoder;
    const auto options = encoder.codingOptions();
    const auto store = project.packetData.read();
    const auto spectra = project.spectra.read();
    Support::CodingValue root;
    std::optional<Support::BinaryPropertyListWriter> plist;
    try {
        Support::Encoder outline(root, options);
        encodeRecordOutline(project, outline);
        std::vector<Support::BinaryPropertyListWriter::MadePart> made;
        if (store)
            made.push_back({root.find(name(ProjectCodingKeys::packetData)), std::nullopt, [&](size_t) {
                                Support::CodingValue value;
                                Support::Encoder e(value, options);
                                store->encode(e);
                                return value;
                            }});
        made.push_back({root.find(name(ProjectCodingKeys::spectra)), spectra.size(), [&](size_t i) {
                            Support::CodingValue value;
                            Support::Encoder e(value, options);
                            Support::Coding<Events::Spectrum>::encode(e, *spectra[i]);
                            return value;
                        }});
        plist.emplace(root, std::move(made));
    } catch (const std::exception& error) {
        throw ProjectError(ErrorType::archiveError, error.what(), "ProjectFile::data", std::current_exception());
    }
    try {
        return body(*plist);
    } catch (const ProjectError&) {
        throw;
    } catch (const std::exception& error) {
        // A part that encoded otherwise the second time, or a maker's own failure.
        throw ProjectError(ErrorType::archiveError, error.what(), "ProjectFile::data", std::current_exception());
    }
}

} // namespace

std::vector<uint8_t> data(const Project& project) {
    return withPropertyList(project, [](const Support::BinaryPropertyListWriter& plist) {
        return Support::KeyedArchiver::archivedData(plist);
    });
}

std::shared_ptr<Project> project(std::span<const uint8_t> bytes) {
    Support::Data plist;
    try {
        plist = Support::KeyedUnarchiver::unarchivedData(bytes);
    } catch (const std::exception& error) {
        throw ProjectError(ErrorType::unarchiveError, error.what(), "ProjectFile::project", std::current_exception());
    }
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
    withPropertyList(project, [&](const Support::BinaryPropertyListWriter& plist) {
        try {
            Support::replaceFileStreamed(
                target, [&](Support::ByteSink& sink) { Support::KeyedArchiver::writeArchivedData(plist, sink); });
        } catch (const std::system_error& error) {
            throw ProjectError(ErrorType::fileOperationError, error.what(), "ProjectFile::write",
                               std::current_exception());
        }
    });
}

std::shared_ptr<Project> read(const std::filesystem::path& file) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code))
        throw ProjectError(ErrorType::fileDoesNotExist, file.string(), "ProjectFile::read");
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ProjectError(ErrorType::fileOperationError, file.string(), "ProjectFile::read");
    return project(bytes);
}

} // namespace Corvale::ProjectFile
