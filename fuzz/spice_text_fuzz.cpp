// Feeds arbitrary bytes to the text-kernel parser (the pool assignments of
// leap-seconds, clock, frames, constants and meta-kernels). A malformed kernel
// must give a SPICE error, never a crash.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "spice/toolkit/Internal.hpp"

using namespace SpiceToolkit::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        std::map<std::string, PoolVariable> pool;
        parseTextKernel(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", pool);
    } catch (const Failure&) {
    }
    return 0;
}
