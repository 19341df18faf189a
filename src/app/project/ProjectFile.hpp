#pragma once
// The project document on disk: the project's binary property list as the
// root data object of a keyed archive. Writing goes to a temporary file beside
// the target, flushed and renamed over it, so the file is never half-written
// and the old one stays on any failure. Reading checks the archive, then the
// record; a damaged or foreign file is a ProjectError (unarchiveError) with
// the decoder's text as details.
//
//   Corvale::ProjectFile::write(*project, "/data/Run_2031_045.corvale");
//   auto back = Corvale::ProjectFile::read("/data/Run_2031_045.corvale");

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "app/project/Project.hpp"

namespace Corvale::ProjectFile {

// The file's bytes; ProjectError archiveError when the project cannot be encoded.
std::vector<uint8_t> data(const Project& project);
// The project the bytes hold; ProjectError unarchiveError otherwise.
std::shared_ptr<Project> project(std::span<const uint8_t> bytes);

// Replaces `target` with the project's document; ProjectError archiveError
// (encoding) or fileOperationError (the file system's error as details).
void write(const Project& project, const std::filesystem::path& target);
// ProjectError fileDoesNotExist, fileOperationError or unarchiveError.
std::shared_ptr<Project> read(const std::filesystem::path& file);

} // namespace Corvale::ProjectFile
