// Feeds arbitrary bytes to the project document reader. Bytes that are no
// project document fail with ProjectError (unarchiveError); nothing else may
// escape, and a document that reads is written again without failing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/project/ProjectError.hpp"
#include "app/project/ProjectFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto project = Corvale::ProjectFile::project(std::span(data, size));
        (void)Corvale::ProjectFile::data(*project);
    } catch (const Corvale::ProjectError& error) {
        if (error.error() != Corvale::ProjectError::ErrorType::unarchiveError) std::abort();
    }
    return 0;
}
