#pragma once
// The error of every line-shape operation: fits, measures, windows and the
// set-up of fit parameters. Its description is the text users see and logs
// carry; line operations that go through a line shape pass it on unchanged.

#include <exception>
#include <string>

#include "Chemistry/lines/LineShapeModel.hpp"
#include "Support/core/errors/Error.hpp"

namespace DovArerevid {

class LineShapeError : public Support::Error {
  public:
    enum class Case {
        setModelFailed,
        shapeMethodFailed,
        inproperProfileFitParameters,
        fitFailed,
        ringingFitFailed,
        insufficientData,
        backgroundRemovalFailed,
        failedParameterSearch,
        dontKnowYet,
        failedToSetTauRange,
        fitInfoSetupFailed,
        shapeDataAssignmentFailed,
        cancellationError,
        timeOutError,
    };

    static LineShapeError setModelFailed(Chemistry::LineShapeModel model) { return {Case::setModelFailed, model, {}}; }
    static LineShapeError shapeMethodFailed(Chemistry::LineShapeModel model, std::string text) {
        return {Case::shapeMethodFailed, model, std::move(text)};
    }
    static LineShapeError inproperProfileFitParameters(std::string text) {
        return {Case::inproperProfileFitParameters, {}, std::move(text)};
    }
    static LineShapeError fitFailed(std::string text) { return {Case::fitFailed, {}, std::move(text)}; }
    static LineShapeError ringingFitFailed(std::string text) { return {Case::ringingFitFailed, {}, std::move(text)}; }
    static LineShapeError insufficientData(std::string text) { return {Case::insufficientData, {}, std::move(text)}; }
    static LineShapeError backgroundRemovalFailed(std::string text) {
        return {Case::backgroundRemovalFailed, {}, std::move(text)};
    }
    static LineShapeError failedParameterSearch(std::string text) {
        return {Case::failedParameterSearch, {}, std::move(text)};
    }
    static LineShapeError dontKnowYet(std::string text) { return {Case::dontKnowYet, {}, std::move(text)}; }
    static LineShapeError failedToSetTauRange() { return {Case::failedToSetTauRange, {}, {}}; }
    static LineShapeError fitInfoSetupFailed() { return {Case::fitInfoSetupFailed, {}, {}}; }
    static LineShapeError shapeDataAssignmentFailed() { return {Case::shapeDataAssignmentFailed, {}, {}}; }
    static LineShapeError cancellationError() { return {Case::cancellationError, {}, {}}; }
    static LineShapeError timeOutError() { return {Case::timeOutError, {}, {}}; }

    // A line-shape model error as its own case (inproper parameters, failed
    // fit, failed parameter search); any other error as dontKnowYet with its
    // description.
    static LineShapeError converting(const std::exception& error);
    static LineShapeError converting(const std::exception_ptr& error);

    Case errorCase() const noexcept { return case_; }
    // The model of setModelFailed and shapeMethodFailed; none otherwise.
    const Chemistry::LineShapeModel& model() const noexcept { return model_; }
    // The carried text (empty for the cases without one).
    const std::string& text() const noexcept { return text_; }

    friend bool operator==(const LineShapeError& a, const LineShapeError& b) {
        return a.case_ == b.case_ && a.model_ == b.model_ && a.text_ == b.text_;
    }

  private:
    LineShapeError(Case errorCase, Chemistry::LineShapeModel model, std::string text);
    Case case_;
    Chemistry::LineShapeModel model_;
    std::string text_;
};

} // namespace DovArerevid
