/*
 * Summarises Rice decoding as text: a header line, one line per block and the mean factor.
 */
#include "Shardmill/RiceDiagnostics.hpp"

#include <cstdio>
#include <limits>

namespace Shardmill {

namespace {
std::string twoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}
} // namespace

// Each block weighs the same whatever its size: factors 2 and 3 give 2.5. Without blocks the mean
// is NaN.
double RiceDiagnostics::meanCompressionFactor() const {
    double sum = 0;
    for (double factor : blockCompressionFactor) sum += factor;
    if (blockCompressionFactor.empty()) return std::numeric_limits<double>::quiet_NaN();
    return sum / double(blockCompressionFactor.size());
}

std::string RiceDiagnostics::description() const {
    std::string text = std::to_string(numberOfsamples) + " Rice encoded samples (" +
                       std::to_string(dataSize) + " bytes)";
    for (size_t i = 0; i < blockCompressionFactor.size(); ++i) {
        // The factor list decides how many blocks are printed; a block without a recorded method
        // shows 0.
        const int64_t method = i < blockMethod.size() ? blockMethod[i] : 0;
        text += "\n Block #" + std::to_string(i) + "  Method: " + std::to_string(method) +
                " Compression Factor: " + twoDecimals(blockCompressionFactor[i]);
    }
    text += "\n Mean Compression Factor: " + twoDecimals(meanCompressionFactor());
    return text;
}

} // namespace Shardmill
