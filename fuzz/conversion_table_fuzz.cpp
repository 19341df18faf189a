// The conversion-table text import on arbitrary bytes: it must return true or
// false and never read outside its lines.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Waveforms/processing/ConversionTable.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("conversion_table_fuzz-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Waveforms::ConversionTable table;
    if (table.importTable(file) && table.nRange() > 0) {
        try {
            (void)table.voltage(std::vector<float>{0, 100, 255, 300});
            (void)table.dn(table.dn2v()[0].empty() ? 0.0f : table.dn2v()[0][0], 0);
        } catch (const Waveforms::ConversionTableError&) {
        }
    }
    return 0;
}
