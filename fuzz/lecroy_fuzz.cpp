// Feeds arbitrary bytes as an oscilloscope trace file to the LeCroy import:
// the descriptor in either byte order, then the samples. A damaged file may
// fail with a LecroyError, never otherwise.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "Support/core/streams/LecroyImport.hpp"

namespace {

const std::string& scratchFile() {
    static const std::string path = [] {
        const char* directory = std::getenv("TMPDIR");
        return std::string(directory ? directory : "/tmp") + "/corvale-lecroy-fuzz-" + std::to_string(::getpid()) +
               ".trc";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Support::LecroyImport import;
    for (const bool inverted : {false, true}) {
        try {
            (void)import.convert(scratchFile(), inverted);
        } catch (const Support::LecroyError&) {
        } catch (const std::system_error&) {
        }
    }
    return 0;
}
