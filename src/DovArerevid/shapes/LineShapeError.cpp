/*
 * Gives line-shape errors their name and description, turns other exceptions into line-shape
 * errors and puts fitter failures into words. Construction looks up the case's row in a fixed
 * table, joins its prefix with the model, the text or nothing, and hands name and description to
 * the base class. The conversions go back through the public factories, so a converted error gets
 * the same prefix as one raised directly. The fitter wording at the end is separate and yields
 * only text.
 */
#include "DovArerevid/shapes/LineShapeError.hpp"

#include <string_view>

namespace DovArerevid {

namespace {

using Case = LineShapeError::Case;

struct CaseRow {
    Case errorCase;
    std::string_view name;
    std::string_view prefix; // the text before the payload, or the whole text
};

// Indexed by the integer value of the case, so the rows must follow the enum's declaration order
// without gaps: setModelFailed is 0 and reads rows[0], timeOutError is 13 and reads rows[13]. A
// case appended to the enum without a row here would read past the end.
constexpr CaseRow rows[] = {
    {Case::setModelFailed, "setModelFailed", "Failed to set shape model "},
    {Case::shapeMethodFailed, "shapeMethodFailed", " calculation failed: "},
    {Case::inproperProfileFitParameters, "inproperProfileFitParameters", "Inproper fit parameters: "},
    {Case::fitFailed, "fitFailed", "Fit failed: "},
    {Case::ringingFitFailed, "ringingFitFailed", "Ringing fit failed: "},
    {Case::insufficientData, "insufficientData", "Insufficient Data: "},
    {Case::backgroundRemovalFailed, "backgroundRemovalFailed", "Removal of waveform background failed: "},
    {Case::failedParameterSearch, "failedParameterSearch", "Failed parameter search: "},
    {Case::dontKnowYet, "dontKnowYet", "Unexpected error: "},
    {Case::failedToSetTauRange, "failedToSetTauRange", "Failed to set line shape's tau range"},
    {Case::fitInfoSetupFailed, "fitInfoSetupFailed", "Failed to update fit parameter constraints"},
    {Case::shapeDataAssignmentFailed, "shapeDataAssignmentFailed", "Failed to assign shape data to line"},
    {Case::cancellationError, "cancellationError", "Fit cancelled by user"},
    {Case::timeOutError, "timeOutError", "Fit timed out"},
};

const CaseRow& row(Case errorCase) { return rows[static_cast<size_t>(errorCase)]; }

std::string describe(Case errorCase, const Chemistry::LineShapeModel& model, const std::string& text) {
    const auto& r = row(errorCase);
    switch (errorCase) {
    case Case::setModelFailed:
        return std::string(r.prefix) + std::string(model.description());
    case Case::shapeMethodFailed:
        // The prefix stands in the middle here, hence its leading space: model "X" with text "Y"
        // gives "X calculation failed: Y".
        return std::string(model.description()) + std::string(r.prefix) + text;
    case Case::failedToSetTauRange:
    case Case::fitInfoSetupFailed:
    case Case::shapeDataAssignmentFailed:
    case Case::cancellationError:
    case Case::timeOutError:
        return std::string(r.prefix);
    default:
        return std::string(r.prefix) + text;
    }
}

} // namespace

// The base class is initialised before the members, so describe still reads the whole text; only
// afterwards is it moved into text_.
LineShapeError::LineShapeError(Case errorCase, Chemistry::LineShapeModel model, std::string text)
    : Support::Error(std::string(row(errorCase).name), describe(errorCase, model, text)), case_(errorCase),
      model_(model), text_(std::move(text)) {}

LineShapeError LineShapeError::converting(const std::exception& error) {
    // Tested first and returned as a copy, so converting an error twice does not add a second
    // prefix or lose its case.
    if (const auto* own = dynamic_cast<const LineShapeError*>(&error)) return *own;
    if (const auto* model = dynamic_cast<const Chemistry::LineShapeModelError*>(&error)) {
        using M = Chemistry::LineShapeModelError::Case;
        switch (model->errorCase()) {
        case M::inproperProfileFitParameters:
            return inproperProfileFitParameters(model->description());
        case M::failedProfileFit:
            return fitFailed(model->description());
        case M::failedParameterSearch:
            return failedParameterSearch(model->description());
        }
    }
    // Also reached by a model error whose case the switch does not list.
    return dontKnowYet(error.what());
}

LineShapeError LineShapeError::converting(const std::exception_ptr& error) {
    try {
        // Rethrowing recovers the concrete type that the casts in the other overload rely on. The
        // pointer must not be null, as std::rethrow_exception requires.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return converting(e);
    } catch (...) {
        return dontKnowYet("unknown error");
    }
}

} // namespace DovArerevid

#include "DovArerevid/shapes/LineShapeProcessingStatus.hpp"
#include "NumericalMethods/fitting/MPFitError.hpp"

namespace DovArerevid {

std::string mpFitFailureText(const NumericalMethods::MPFitError& error) {
    using C = NumericalMethods::MPFitError::Case;
    // Stays empty for a case outside the switch, which leaves just "MPFit failed - ".
    const char* reason = "";
    switch (error.errorCase()) {
    case C::fatal:
        reason = "Fatal error";
        break;
    case C::failedInfiniteParameter:
        reason = "Failed due to infinite parameter";
        break;
    case C::failedError:
        reason = "Method failed";
        break;
    case C::failedImproperInputParameters:
        reason = "Improper input parameters";
        break;
    case C::canceled:
        reason = "Canceled fit";
        break;
    }
    return std::string("MPFit failed - ") + reason;
}

} // namespace DovArerevid
