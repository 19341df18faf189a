#include "Shardmill/waveform/RiceDiagnostics.hpp"

#include <limits>

#include <fmt/format.h>

namespace Shardmill {

double RiceDiagnostics::meanCompressionFactor() const {
    double sum = 0;
    for (double factor : blockCompressionFactor) sum += factor;
    if (blockCompressionFactor.empty()) return std::numeric_limits<double>::quiet_NaN();
    return sum / double(blockCompressionFactor.size());
}

std::string RiceDiagnostics::description() const {
    // One line per block: written into one buffer, as it runs for every
    // channel of every event while a report handler listens.
    fmt::memory_buffer text;
    fmt::format_to(fmt::appender(text), "{} Rice encoded samples ({} bytes)", numberOfsamples, dataSize);
    for (size_t i = 0; i < blockCompressionFactor.size(); ++i) {
        const int64_t method = i < blockMethod.size() ? blockMethod[i] : 0;
        fmt::format_to(fmt::appender(text), "\n Block #{}  Method: {} Compression Factor: {:.2f}", i, method,
                       blockCompressionFactor[i]);
    }
    fmt::format_to(fmt::appender(text), "\n Mean Compression Factor: {:.2f}", meanCompressionFactor());
    return fmt::to_string(text);
}

} // namespace Shardmill
