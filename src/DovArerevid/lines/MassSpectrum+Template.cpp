/*
 * Fits a spectrum's time calibration from its own lines, then gives types and grades to those
 * lines. The full pass first refreshes heights and signal-to-noise ratios, because the choice of
 * lines for the template fit compares those ratios with a minimum. The fit is stored beside the
 * calibration, while identification reads the calibration in force, so a new fit does not steer
 * the pass that made it. Line lists here are local copies of shared pointers: reordering one
 * leaves the spectrum's list alone, but a change to a line reaches every holder.
 */
#include "DovArerevid/lines/MassSpectrum+Template.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/lines/LineTypeCandidates.hpp"
#include "DovArerevid/lines/MassSpectrum+Lines.hpp"
#include "DovArerevid/lines/MassSpectrumError.hpp"
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"
#include "NumericalMethods/fitting/StraightLineFit.hpp"

namespace DovArerevid {

namespace {

std::string lineNames(const LineList& lines) {
    std::string names;
    for (const auto& l : lines) {
        if (!names.empty()) names += ", ";
        names += l->lineTypeFormula();
    }
    return names;
}

// Writes one element of the stretch or shift fit and keeps the others. The getter returns a copy,
// so the changed vector has to be handed back through the setter, which is not called when the
// element already holds the value. A short fit is padded with zeros: index 1 written to an empty
// fit gives {0, value}.
void setElement(MassSpectrum& spectrum, bool stretch, size_t index, double value) {
    auto fit = stretch ? spectrum.stretchParameterFit() : spectrum.shiftParameterFit();
    if (fit.size() <= index) fit.resize(index + 1, 0);
    if (fit[index] == value) return;
    fit[index] = value;
    if (stretch)
        spectrum.setStretchParameterFit(std::move(fit));
    else
        spectrum.setShiftParameterFit(std::move(fit));
}

} // namespace

// Takes one of two routes. Exactly two line types give the stretch directly from their two lines,
// and that route ends there even when a line is missing, without falling back to the template. Any
// other argument leads to a straight-line fit through the lines the template accepts, which also
// yields the shift. A route that cannot finish leaves the stored fits as they were.
void computeStretch(MassSpectrum& spectrum, const std::optional<std::vector<Chemistry::LineType>>& lineTypes,
                    const Chemistry::SpectrumTemplate* spectrumTemplate, const Artefacts& artefacts,
                    bool useDetectionProbability, double minimumSignalToNoise, double minimumProbability) {
    const auto lines = spectrum.lines();
    if (lines.size() < 2) return;
    const auto log = DovArerevidLogger::logger();
    if (lineTypes && lineTypes->size() == 2) {
        const auto first = line(spectrum, (*lineTypes)[0]);
        const auto second = line(spectrum, (*lineTypes)[1]);
        if (!first || !second || first->id() == second->id()) return;
        // Since t = shift + stretch · √m, the shift cancels in the difference of two peak times.
        // Masses 1 and 16 with peaks at 2 µs and 5 µs give 3 µs / |1 − 4| = 1 µs per √mass.
        const double a = std::fabs(first->timeAtPeak() - second->timeAtPeak()) /
                         std::fabs(std::sqrt(first->lineTypeMass()) - std::sqrt(second->lineTypeMass()));
        // Two types of one mass give no stretch: an infinite value is not stored.
        if (!std::isfinite(a)) return;
        const auto fit = spectrum.stretchParameterFit();
        // Two points leave no residual to estimate an error from, so the uncertainty is stored as
        // 0. The shift fit is not touched on this route.
        if (fit.empty() || fit[0] != a) spectrum.setStretchParameterFit({a, 0});
        return;
    }
    if (!spectrumTemplate) return;
    LineList valid;
    for (const auto& l : lines)
        if (isValidForStretch(*spectrumTemplate, *l, &spectrum, artefacts, useDetectionProbability,
                              minimumSignalToNoise, minimumProbability))
            valid.push_back(l);
    sortByTimeAtPeak(valid);
    if (valid.size() < 2) {
        log->error("Number of valid lines not sufficient for computing stretch!");
        return;
    }
    // The peak time is linear in √m, so √m is the abscissa, and each time is given the sampling
    // interval at that peak as its uncertainty.
    std::vector<double> x, y, sigma;
    for (const auto& l : valid) {
        const auto type = l->lineType();
        x.push_back(type ? std::sqrt(type->mass) : 0);
        y.push_back(l->timeAtPeak());
        sigma.push_back(spectrum.samplingInterval(l->timeAtPeak()));
    }
    const auto fit = NumericalMethods::fitStraightLine(x, y, sigma);
    // The intercept at √m = 0 is the shift and the slope is the stretch; the errors come in the
    // same order.
    const double shift = fit.coefficients[0], stretch = fit.coefficients[1];
    // Checked before anything is stored, so a degenerate fit, such as one through lines of a
    // single mass, cannot replace earlier results with an infinity or NaN.
    if (!std::isfinite(shift) || !std::isfinite(stretch)) {
        log->error("Computing stretch from lines {} failed!", lineNames(valid));
        return;
    }
    setElement(spectrum, true, 0, stretch);
    setElement(spectrum, true, 1, fit.errors[1]);
    setElement(spectrum, false, 0, shift);
    setElement(spectrum, false, 1, std::isfinite(fit.errors[0]) ? fit.errors[0] : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", spectrum.stretchParameterFit()[0] * 1e9);
    log->info("Computed stretch from lines {}: a = {}ns", lineNames(valid), text);
}

// With protected line types the pass only updates qualities: nothing is identified or refitted.
// Otherwise each line is identified if it is free, refitted if asked, and graded last, because the
// grade depends on both the type and the peak position. A failed refit ends the pass by exception;
// lines handled before it keep their changes and later ones stay untouched.
void updateMassLines(MassSpectrum& spectrum, bool refitLineShapes, const Line::QualityThresholds& thresholds,
                     const Chemistry::LineTypeLibrary* library, const Chemistry::SpectrumTemplate* spectrumTemplate) {
    const auto lines = spectrum.lines();
    if (lines.empty()) return;
    if (spectrum.protectAssignedLineTypes()) {
        for (const auto& l : lines)
            l->updateQuality(&spectrum, thresholds);
        return;
    }
    const auto log = DovArerevidLogger::logger();
    log->info("Update Mass Lines");
    // The template's and the catalog's windows, and the calibration (which
    // nothing in the pass changes), are read once for the whole pass.
    const LineTypeCandidates candidates(spectrumTemplate, &spectrum, library);
    const double shift = spectrum.shiftParameter(), stretch = spectrum.stretchParameter();
    for (const auto& l : lines) {
        bool graded = false;
        if (l->lineTypeUUID || l->isLocked || l->isIgnored) {
            // The level is tested first so that the formula text is not built for a message nobody
            // logs.
            if (log->should_log(spdlog::level::debug)) log->debug("Keep line type {}", l->lineTypeFormula());
        } else {
            graded = l->updateLineType(spectrum, shift, stretch, thresholds, candidates);
        }
        if (refitLineShapes) {
            try {
                l->updateLineShape(&spectrum);
            } catch (const LineShapeError& error) {
                log->error("Failed to update line shape of {}: {}", l->lineTypeFormula(), error.description());
                throw MassSpectrumError::lineShapeUpdateFailed(l, error);
            }
            graded = false; // the refit may have moved the peak
        }
        // A line graded just now under the same calibration keeps its grade.
        if (!graded) l->assessQuality(shift, stretch, thresholds);
    }
    log->info("Fitted stretch parameter: {:f}ns", spectrum.stretchParameterFit().at(0) * 1e9);
}

// The noise is narrowed to float before the test, so a value too small for a float counts as 0,
// and a NaN fails the comparison and also gives 0. An amplitude of 0.5 over a noise of 0.01 gives
// 50.
void updateSignalToNoise(const MassSpectrum& spectrum, Line& line) {
    const float noise = float(spectrum.rmsNoise());
    // A noise that is not positive gives no ratio: 0 rather than an infinity
    // that passes every threshold and that no export can carry.
    const float ratio = noise > 0 ? line.amplitude() / noise : 0.0f;
    if (ratio != line.s2n()) line.setS2n(ratio);
}

// The order matters: the ratios set here decide which lines computeStretch accepts from the
// template, and updateMassLines comes last with refitting switched on, so its MassSpectrumError
// can leave this function after heights, ratios and fits have been stored.
void identifyLines(MassSpectrum& spectrum, const std::optional<std::vector<Chemistry::LineType>>& lineTypes,
                   const Chemistry::LineTypeLibrary* library, const Chemistry::SpectrumTemplate* spectrumTemplate,
                   const Line::QualityThresholds& thresholds, const Artefacts& artefacts, bool useDetectionProbability,
                   double minimumSignalToNoise, double minimumProbability) {
    const auto lines = spectrum.lines();
    if (!lines.empty()) {
        // The largest amplitude of the lines themselves, which is negative when all are.
        float strongest = lines.front()->amplitude();
        for (const auto& l : lines)
            strongest = std::max(strongest, l->amplitude());
        // Dividing by a strongest amplitude of 0 would give infinities or NaN, so heights and
        // ratios are all set to 0 instead.
        if (strongest == 0) {
            for (const auto& l : lines)
                if (l->height() != 0) l->setHeight(0);
            for (const auto& l : lines)
                if (l->s2n() != 0) l->setS2n(0);
        } else {
            for (const auto& l : lines) {
                // Amplitudes 2 and 4 give heights 0.5 and 1. When all are negative the one nearest
                // zero is the reference: −1 and −2 give 1 and 2.
                const float h = l->amplitude() / strongest;
                if (h != l->height()) l->setHeight(h);
            }
            for (const auto& l : lines)
                updateSignalToNoise(spectrum, *l);
        }
    }
    computeStretch(spectrum, lineTypes, spectrumTemplate, artefacts, useDetectionProbability, minimumSignalToNoise,
                   minimumProbability);
    updateMassLines(spectrum, true, thresholds, library, spectrumTemplate);
}

} // namespace DovArerevid
