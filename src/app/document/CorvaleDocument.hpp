#pragma once
// One open project document: the project a window shows and saves, with an
// identity of its own per opened document object (never stored). A new
// document holds a fresh project. Opening a file checks only its envelope
// (a keyed archive whose root is a data object) and keeps the project's
// property list from it; the window's loading model decodes that once, on a
// worker, and
// hands the project back through assignExtractedProject(), which drops the
// bytes. A file whose project does not decode therefore opens, and its window
// shows the failure.
//
// Saving writes a snapshot (a full copy of the project, its identifier
// included) as the project's binary property list wrapped as the root data
// object of a keyed archive, through a temporary file renamed over the
// target: a failed save leaves the old file as it was. A document whose
// project was never extracted saves the property list it was opened with.
//
// Any thread may use a document; its fields are guarded.
//
//   auto document = Corvale::CorvaleDocument::open("/data/Run_2031_045.pack");
//   document->save("/data/Run_2031_045 copy.pack");

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "Support/core/values/UUID.hpp"

namespace Corvale {

class Project;

class CorvaleDocument {
  public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    // A new document: a fresh project, `isNew`.
    static std::shared_ptr<CorvaleDocument> makeNew();
    // The document of a file's bytes; ProjectError unarchiveError (logged)
    // when they are no keyed archive or its root is no data object.
    static std::shared_ptr<CorvaleDocument> read(std::span<const uint8_t> bytes);
    static std::shared_ptr<CorvaleDocument> read(std::vector<uint8_t>&& bytes);
    // The same for a file, which becomes the document's file;
    // ProjectError fileDoesNotExist or fileOperationError for the file itself.
    static std::shared_ptr<CorvaleDocument> open(const std::filesystem::path& file);

    CorvaleDocument(const CorvaleDocument&) = delete;
    CorvaleDocument& operator=(const CorvaleDocument&) = delete;

    const Support::UUID& id() const { return id_; }
    bool isNew() const;
    // The project's property list while it waits to be decoded; none after
    // assignExtractedProject() and for a new document.
    Bytes data() const;
    std::shared_ptr<Project> project() const;
    // Where the document was opened from or last saved to.
    std::optional<std::filesystem::path> fileURL() const;

    // A new project with this one's stored content and identifier.
    std::shared_ptr<Project> snapshot() const;
    // The file's bytes of a snapshot.
    static std::vector<uint8_t> fileData(const Project& snapshot);
    // Writes the document to `file` and makes it the document's file.
    // ProjectError archiveError or fileOperationError; the file stays as it was.
    void save(const std::filesystem::path& file);

    // The decoded project of a document read from a file becomes its project
    // and the bytes are dropped. A new document keeps its project (an error is
    // logged).
    void assignExtractedProject(std::shared_ptr<Project> project);

    friend bool operator==(const CorvaleDocument& a, const CorvaleDocument& b) { return a.id_ == b.id_; }

  private:
    CorvaleDocument();

    const Support::UUID id_;
    mutable std::mutex mutex_;
    bool isNew_ = true;
    Bytes data_;
    std::shared_ptr<Project> project_;
    std::optional<std::filesystem::path> fileURL_;
};

} // namespace Corvale
