#pragma once
// The course of a long line-shape or cluster fit, published on the fitted
// object's status subject: started (with the progress object), a named step,
// cancelled, finished, or an error caught on the way. Events, not state: a
// late subscriber misses earlier ones.

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace Support {
class Progress;
}
namespace NumericalMethods {
class MPFitError;
}

namespace DovArerevid {

class LineShape;

struct LineShapeProcessingStatus {
    enum class Kind { startedProcessing, willPerform, canceledProcessing, finishedProcessing, caughtError };

    Kind kind = Kind::finishedProcessing;
    std::shared_ptr<Support::Progress> progress; // startedProcessing
    std::string text;                            // willPerform
    std::shared_ptr<LineShape> lineShape;        // canceledProcessing, finishedProcessing (may be null)
    std::exception_ptr caught;                   // caughtError

    static LineShapeProcessingStatus startedProcessing(std::shared_ptr<Support::Progress> progress) {
        return {Kind::startedProcessing, std::move(progress), {}, {}, {}};
    }
    static LineShapeProcessingStatus willPerform(std::string text) {
        return {Kind::willPerform, {}, std::move(text), {}, {}};
    }
    static LineShapeProcessingStatus canceledProcessing(std::shared_ptr<LineShape> shape) {
        return {Kind::canceledProcessing, {}, {}, std::move(shape), {}};
    }
    static LineShapeProcessingStatus finishedProcessing(std::shared_ptr<LineShape> shape) {
        return {Kind::finishedProcessing, {}, {}, std::move(shape), {}};
    }
    static LineShapeProcessingStatus caughtError(std::exception_ptr error) {
        return {Kind::caughtError, {}, {}, {}, std::move(error)};
    }

    // The text of willPerform; none otherwise.
    std::optional<std::string> message() const {
        if (kind == Kind::willPerform) return text;
        return std::nullopt;
    }
    // The error of caughtError; null otherwise.
    std::exception_ptr error() const { return kind == Kind::caughtError ? caught : nullptr; }
};

// "MPFit failed - " and the reason of the fitter's failure ("Fatal error",
// "Failed due to infinite parameter", "Method failed", "Improper input
// parameters", "Canceled fit"); the fitter's own text is not used.
std::string mpFitFailureText(const NumericalMethods::MPFitError& error);

} // namespace DovArerevid
