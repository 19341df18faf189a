// Conversions with the spectrum's own calibration, moving its time axis, the
// reference and trigger lines, and assignments that store only a change.

#include "events/spectrum/Spectrum.hpp"

#include <algorithm>
#include <cmath>

#include "DovArerevid/lines/MassSpectrum+Calibration.hpp"

namespace Events {

// Inverts t = shift + stretch · √m for a single time. Times before the shift are clamped to 0
// before squaring: with shift 1 and stretch 2, time 7 gives (6 / 2)² = 9, while time 0 gives 0 and
// not 0.25.
double Spectrum::convertToMassAt(double time) const {
    const double since = std::max(time - shiftParameter_, 0.0) / stretchParameter_;
    return since * since;
}

double Spectrum::convertToTimeOfFlight(double mass) const { return stretchParameter_ * std::sqrt(mass); }

std::vector<double> Spectrum::convertToTimeOfFlight(const std::vector<double>& masses) const {
    const double stretch = stretchParameter_;
    std::vector<double> times(masses);
    for (double& t : times)
        t = stretch * std::sqrt(t);
    return times;
}

// A mass depends on t − shift alone, so the samples, the shift and the lines must all move by the
// same amount. With t0 2, shift 5 and delta 3 they become −1 and 2; a sample at 9 moves to 6 and
// still lies 4 after the shift.
void Spectrum::shiftTimeReference(double delta) {
    const auto channel = waveform();
    auto t0 = channel->t0();
    for (double& t : t0)
        t -= delta;
    channel->setT0(std::move(t0));
    setShiftParameter(shiftParameter_ - delta);
    auto fit = shiftParameterFit_;
    for (double& value : fit)
        value -= delta;
    setShiftParameterFit(std::move(fit));
    // The lines go last, so the spectrum handed to shiftTime() already holds the moved waveform,
    // shift and fit.
    for (const auto& line : lines_)
        if (line) line->shiftTime(delta, this);
}

bool Spectrum::isMatchingStretchParameter(const std::vector<double>& fit) const {
    // clean() stores {0, 0} for "no fit", so a leading 0 leaves nothing to disagree with.
    if (fit.empty() || fit.front() == 0.0) return true;
    if (numberOfIdentifiedLines() <= 1) return true;
    // The tolerance is absolute: with a stretch of 5, a fit of 5.0000000002 matches and
    // 5.0000000003 does not.
    return std::abs(fit.front() - stretchParameter_) < 2.5e-10;
}

namespace {

// Returns the list's own object, so a flag set through the result changes the spectrum's line. No
// id and no match both give null, which callers test for.
Spectrum::LinePtr lineWithID(const DovArerevid::LineList& lines, const std::optional<Support::UUID>& id) {
    if (!id) return nullptr;
    for (const auto& line : lines)
        if (line && line->id() == *id) return line;
    return nullptr;
}

} // namespace

void Spectrum::assignReferenceLine(const LinePtr& line) {
    const auto current = referenceLineUUID();
    if (!line) {
        if (const auto old = lineWithID(lines_, current)) old->isReference = false;
        setReferenceLineUUID(std::nullopt);
        return;
    }
    // Choosing the present reference again ends here, without another shift change.
    if (current && line->id() == *current) return;
    if (const auto old = lineWithID(lines_, current)) old->isReference = false;
    line->isReference = true;
    // Must precede the anchoring, which looks the line up by this stored uuid.
    setReferenceLineUUID(line->id());
    anchorReferenceLine();
}

void Spectrum::anchorReferenceLine() {
    const auto reference = lineWithID(lines_, referenceLineUUID());
    if (!reference) return;
    // Solves the mass scale for the shift at the peak: a peak at 17, type mass 9 and stretch 5
    // give 17 − 3 · 5 = 2.
    const double shift = reference->timeAtPeak() - std::sqrt(reference->lineTypeMass()) * stretchParameter_;
    DovArerevid::changeShiftParameter(*this, shift, std::nullopt, true);
}

void Spectrum::assignReferenceLineWith(const std::optional<std::string>& formula) {
    if (!formula) return assignReferenceLine(nullptr);
    for (const auto& line : lines_)
        if (line && line->lineTypeFormula() == *formula) return assignReferenceLine(line);
    assignReferenceLine(nullptr);
}

void Spectrum::assignReferenceLineWith(const Chemistry::LineType& lineType) {
    assignReferenceLineWith(std::optional<std::string>(lineType.formula()));
}

void Spectrum::assignToLines(const std::optional<Support::UUID>& referenceLineType) {
    // Clearing comes first: if the wanted line already carries the flag, the reverse order could
    // remove it again.
    for (const auto& line : lines_)
        if (line && line->isReference) {
            line->isReference = false;
            break;
        }
    for (const auto& line : lines_)
        if (line && line->lineTypeUUID == referenceLineType) {
            line->isReference = true;
            break;
        }
}

bool Spectrum::isReferenceLine(const DovArerevid::Line& line) const {
    const auto uuid = referenceLineUUID();
    return uuid && line.id() == *uuid;
}

bool Spectrum::isReferenceLine(int64_t position) const {
    // The bounds are tested before the element is read; an empty slot counts as no reference line.
    if (position < 0 || position >= int64_t(lines_.size()) || !lines_[size_t(position)]) return false;
    return isReferenceLine(*lines_[size_t(position)]);
}

void Spectrum::enforceValidity() {
    const double shift = shiftParameter_;
    for (const auto& line : lines_) {
        // A peak exactly at the shift is kept, and so is one that is not a number, because the
        // comparison is negated.
        if (!line || !line->sharedLineType() || !(line->timeAtPeak() < shift)) continue;
        if (line->isReference) setReferenceLineUUID(std::nullopt);
        line->isLocked = false;
        line->isIgnored = false;
        line->lineTypeUUID.reset();
    }
}

// Without a match the present trigger line stays, whereas assignReferenceLineWith() clears the
// reference in that case.
void Spectrum::assignTriggerLine(const std::string& formula) {
    for (const auto& line : lines_) {
        if (!line || line->lineTypeFormula() != formula) continue;
        if (triggerLineUUID() != line->id()) setTriggerLineUUID(line->id());
        return;
    }
}

void Spectrum::assignCompositionType(const std::optional<Chemistry::CompositionType>& type) {
    if (compositionType() != type) setCompositionType(type);
}

// Types without a database id are passed over; when none matches, the composition type stays as it
// is.
void Spectrum::convertCompositionTypeID(const Chemistry::CompositionTypeLibrary& library) {
    const int64_t id = compositionTypeID();
    for (const auto& type : library.catalogItems())
        if (type.dbID && *type.dbID == id) return assignCompositionType(type);
}

void Spectrum::assignPolarity(Support::Polarity polarity) {
    if (polarity_ != polarity) setPolarity(polarity);
}

void Spectrum::assignEventType(DovArerevid::EventType type) {
    // Comparing and storing share one critical section, so no other writer can get in between.
    eventType_.modify([&](DovArerevid::EventType& stored) {
        if (stored != type) stored = type;
    });
}

void Spectrum::assignCompositionTypeID(int64_t id) { setCompositionTypeID(id); }

} // namespace Events
