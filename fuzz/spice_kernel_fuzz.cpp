// Feeds arbitrary bytes to the binary SPICE kernel readers: a DAF file in
// either byte order, indexed as SPK, binary PCK or CK, with a state evaluated
// from every SPK segment. A damaged kernel must give a SPICE error, never a
// crash. Text kernels have spice_text_fuzz.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "spice/toolkit/Internal.hpp"

using namespace SpiceToolkit::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        LoadedKernel kernel;
        kernel.daf = dafFromBytes(std::vector<std::uint8_t>(data, data + size), "fuzz");
        if (kernel.daf->nd == 2 && kernel.daf->ni == 6) {
            kernel.kind = "SPK";
            indexSpk(kernel);
            auto& s = state();
            {
                const KernelChange change;
                s.kernels.push_back(kernel);
            }
            for (const auto& seg : kernel.spk) {
                try {
                    spkGeometric(seg.target, 0.5 * (seg.begin + seg.end), 1, seg.center);
                } catch (const Failure&) {
                }
            }
            const KernelChange change;
            s.kernels.clear();
        } else if (kernel.daf->ni == 5) {
            indexPck(kernel);
        } else {
            indexCk(kernel);
        }
    } catch (const Failure&) {
    }
    return 0;
}
