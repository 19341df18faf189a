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
#include "app/project/ProjectError.hpp"

namespace Corvale::ProjectFile {

using ErrorType = ProjectError::ErrorType;

namespace {

// Calls `body` with the project's property list, planned but not yet written:
// the record's tree is held while the bytes are streamed, never the bytes
// themselves. ProjectError archiveError when the project cannot be encoded.
template <typename Body> auto withPropertyList(const Project& project, Body&& body) {
    Support::CodingValue root;
    std::optional<Support::BinaryPropertyListWriter> plist;
    try {
        const Support::PropertyListEncoder encoder;
        root = Support::encodeToValue(project, encoder.codingOptions());
        plist.emplace(root);
    } catch (const std::exception& error) {
        throw ProjectError(ErrorType::archiveError, error.what(), "ProjectFile::data", std::current_exception());
    }
    return body(*plist);
}

} // namespace

std::vector<uint8_t> data(const Project& project) {
    return withPropertyList(project, [](const Support::BinaryPropertyListWriter& plist) {
        return Support::KeyedArchiver::archivedData(plist);
    });
}

std::shared_ptr<Project> project(std::span<const uint8_t> bytes) {
    try {
        const Support::Data plist = Support::KeyedUnarchiver::unarchivedData(bytes);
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
