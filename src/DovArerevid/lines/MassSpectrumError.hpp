#pragma once
// The error of the mass-spectrum operations: a line shape that could not be
// refreshed after a calibration change, a line that could not be added, a
// failed integration or denoising. Carries the line-shape error it wraps.

#include <memory>
#include <optional>
#include <string>

#include "DovArerevid/shapes/LineShapeError.hpp"
#include "Support/core/errors/Error.hpp"

namespace DovArerevid {

class Line;

class MassSpectrumError : public Support::Error {
public:
    enum class Case { lineShapeUpdateFailed, failedToAddLine, spectrumIntegrationFailed, spectrumDenoisingFailed };

    // "Failed to update line shape for <line>: <error>"
    static MassSpectrumError lineShapeUpdateFailed(std::shared_ptr<Line> line, const LineShapeError& error);
    // "Failed to add line at time 1.500µs: <error>"
    static MassSpectrumError failedToAddLine(double time, const LineShapeError& error);
    static MassSpectrumError spectrumIntegrationFailed(std::string message);
    static MassSpectrumError spectrumDenoisingFailed(std::string message);

    Case errorCase() const noexcept { return case_; }
    const std::shared_ptr<Line>& line() const noexcept { return line_; }
    const std::optional<LineShapeError>& lineShapeError() const noexcept { return lineShapeError_; }

private:
    MassSpectrumError(Case errorCase, const char* name, const std::string& text)
        : Support::Error(name, text), case_(errorCase) {}
    Case case_;
    std::shared_ptr<Line> line_;
    std::optional<LineShapeError> lineShapeError_;
};

} // namespace DovArerevid
