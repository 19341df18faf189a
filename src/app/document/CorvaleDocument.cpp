/*
 * Carries a project document between file, memory and window. read() unwraps the archive and
 * leaves the property list in data_, with a fresh placeholder in project_;
 * assignExtractedProject() later swaps in the decoded project and clears data_ under one lock. A
 * set data_ therefore means that the project is still undecoded, and save() picks its source by
 * that. The mutex covers the fields only: file writing and project copying run outside it.
 */
#include "app/document/CorvaleDocument.hpp"

#include <fstream>
#include <system_error>

#include "Support/core/errors/Logging.hpp"
#include "Support/core/streams/FileReplacement.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectError.hpp"
#include "app/project/ProjectFile.hpp"

namespace Corvale {

using ErrorType = ProjectError::ErrorType;

namespace {

constexpr auto log = Support::namedLogger<"CorvaleDocument">;

} // namespace

CorvaleDocument::CorvaleDocument() : project_(std::make_shared<Project>()) {}

std::shared_ptr<CorvaleDocument> CorvaleDocument::makeNew() {
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<CorvaleDocument>(new CorvaleDocument());
}

std::shared_ptr<CorvaleDocument> CorvaleDocument::read(std::span<const uint8_t> bytes) {
    return read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::shared_ptr<CorvaleDocument> CorvaleDocument::read(std::vector<uint8_t>&& bytes) {
    log()->debug("Extract existing document...");
    Support::Data plist;
    try {
        // The envelope only: the project itself is decoded once, by the loading.
        plist = Support::KeyedUnarchiver::unarchivedData(bytes);
        // The file's bytes go before the project is decoded.
        std::vector<uint8_t>().swap(bytes);
    } catch (const std::exception& error) {
        log()->error("{}", error.what());
        throw ProjectError(ErrorType::unarchiveError, error.what(), "CorvaleDocument::read", std::current_exception());
    }
    auto document = std::shared_ptr<CorvaleDocument>(new CorvaleDocument());
    // No lock is needed while no other thread can know the document.
    document->data_ = std::make_shared<const std::vector<uint8_t>>(std::move(plist));
    document->isNew_ = false;
    return document;
}

std::shared_ptr<CorvaleDocument> CorvaleDocument::open(const std::filesystem::path& file) {
    std::error_code code;
    // The error_code overload reports a missing file as false instead of throwing; a directory
    // ends here too.
    if (!std::filesystem::is_regular_file(file, code))
        throw ProjectError(ErrorType::fileDoesNotExist, file.string(), "CorvaleDocument::open");
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        // Opened at the end, so the position is the size; -1 stands for a failed open or tellg().
        // An empty file gives 0, passes the stream read and is left to read() to judge.
        const auto size = in ? std::streamoff(in.tellg()) : std::streamoff(-1);
        if (size < 0) throw ProjectError(ErrorType::fileOperationError, file.string(), "CorvaleDocument::open");
        bytes.resize(size_t(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
            throw ProjectError(ErrorType::fileOperationError, file.string(), "CorvaleDocument::open");
    }
    auto document = read(std::move(bytes));
    document->fileURL_ = std::filesystem::absolute(file, code);
    return document;
}

bool CorvaleDocument::isNew() const {
    std::scoped_lock lock(mutex_);
    return isNew_;
}

CorvaleDocument::Bytes CorvaleDocument::data() const {
    std::scoped_lock lock(mutex_);
    return data_;
}

std::shared_ptr<Project> CorvaleDocument::project() const {
    std::scoped_lock lock(mutex_);
    return project_;
}

std::optional<std::filesystem::path> CorvaleDocument::fileURL() const {
    std::scoped_lock lock(mutex_);
    return fileURL_;
}

std::shared_ptr<Project> CorvaleDocument::snapshot() const {
    auto copy = std::make_shared<Project>();
    // The temporary pointer from project() keeps the source alive until the copy is done, even if
    // assignExtractedProject() replaces it meanwhile.
    copy->update(*project(), false);
    return copy;
}

std::vector<uint8_t> CorvaleDocument::fileData(const Project& snapshot) { return ProjectFile::data(snapshot); }

void CorvaleDocument::save(const std::filesystem::path& file) {
    // Writing project_ while bytes are held would replace the file's content with the fresh
    // placeholder. The local pointer keeps the bytes alive if the project is assigned during the
    // write.
    if (const auto held = data()) {
        // Never decoded (still loading, or its project did not decode): the
        // file keeps the content it was opened with.
        try {
            Support::replaceFile(file,
                                 Support::KeyedArchiver::archivedData(Support::Data(std::vector<uint8_t>(*held))));
        } catch (const std::system_error& error) {
            throw ProjectError(ErrorType::fileOperationError, error.what(), "CorvaleDocument::save",
                               std::current_exception());
        }
    } else {
        ProjectFile::write(*snapshot(), file);
    }
    // Reached only after a successful write, so a failed save leaves the document's previous
    // location.
    std::error_code code;
    std::scoped_lock lock(mutex_);
    fileURL_ = std::filesystem::absolute(file, code);
}

void CorvaleDocument::assignExtractedProject(std::shared_ptr<Project> project) {
    std::scoped_lock lock(mutex_);
    // isNew_ stays false after an assignment, so a second call on an opened document replaces the
    // project again.
    if (isNew_) {
        log()->error("The project associated with document {} has already been extracted.", id_.uuidString());
        return;
    }
    project_ = std::move(project);
    data_.reset();
    log()->info("Assigned extracted project to document");
}

} // namespace Corvale
