/*
 * Builds the errors of the spectrum operations through named factories, each pairing a case with
 * its name and a finished message. Only the two line-shape cases also carry the wrapped error, and
 * only a failed shape update carries the line.
 */
#include "DovArerevid/lines/MassSpectrumError.hpp"

#include <cstdio>

#include "DovArerevid/lines/Line.hpp"

namespace DovArerevid {

MassSpectrumError MassSpectrumError::lineShapeUpdateFailed(std::shared_ptr<Line> line, const LineShapeError& error) {
    // The message is composed while the pointer still holds the line; the move below empties it. A
    // null line gives an empty description.
    MassSpectrumError e(Case::lineShapeUpdateFailed, "lineShapeUpdateFailed",
                        "Failed to update line shape for " + (line ? line->description() : std::string()) + ": " +
                            error.description());
    e.line_ = std::move(line);
    e.lineShapeError_ = error;
    return e;
}

MassSpectrumError MassSpectrumError::failedToAddLine(double time, const LineShapeError& error) {
    char buffer[64];
    // The time is in seconds and is scaled to microseconds for the text.
    std::snprintf(buffer, sizeof buffer, "%.3f\u00b5s", time * 1e6);
    MassSpectrumError e(Case::failedToAddLine, "failedToAddLine",
                        std::string("Failed to add line at time ") + buffer + ": " + error.description());
    e.lineShapeError_ = error;
    return e;
}

MassSpectrumError MassSpectrumError::spectrumIntegrationFailed(std::string message) {
    return {Case::spectrumIntegrationFailed, "spectrumIntegrationFailed", "Spectrum integration failed: " + message};
}

MassSpectrumError MassSpectrumError::spectrumDenoisingFailed(std::string message) {
    return {Case::spectrumDenoisingFailed, "spectrumDenoisingFailed", "Spectrum denoising failed: " + message};
}

} // namespace DovArerevid
