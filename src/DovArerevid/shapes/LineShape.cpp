/*
 * Builds, copies, stores and re-describes the peak profile of one mass line. The factories start
 * from an empty shape and fill its field box, and those that take a line also ask the model for
 * fit-parameter descriptions over a window of times of flight. Changing the model follows the same
 * path: the delta masses become masses, the masses become times, and the model answers with new
 * descriptions. Decoding collects all fields into one value set and passes it to the memberwise
 * factory. The remaining methods relate the shape to its line, its cluster and its compound.
 */
#include "DovArerevid/shapes/LineShape.hpp"

#include <algorithm>
#include <cmath>

#include "Chemistry/lines/ShapeInfo.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/lines/MassSpectrum.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "DovArerevid/shapes/LineShapeError.hpp"
#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace DovArerevid {

namespace {

constexpr const char* modelFailureText =
    "Apparently getParameterInfo has thrown an error, which can only be userModelFailed in Python.";

// The list holds pointers, so copying the vector alone would leave two shapes sharing the same
// descriptions. Null entries stay null, which keeps every index in place.
LineShape::ParameterInfos deepCopy(const LineShape::ParameterInfos& infos) {
    LineShape::ParameterInfos copies;
    copies.reserve(infos.size());
    for (const auto& info : infos)
        copies.push_back(info ? info->copy() : nullptr);
    return copies;
}

// The model's descriptions; a throwing model is dontKnowYet, none is empty.
LineShape::ParameterInfos askModel(const Chemistry::LineShapeModel& model, std::optional<double> timeOfFlight,
                                   const std::vector<double>& window, std::optional<double> amplitude) {
    std::optional<LineShape::ParameterInfos> infos;
    try {
        infos = model.getParameterInfo(timeOfFlight, window, amplitude);
    } catch (const std::exception&) {
        throw LineShapeError::dontKnowYet(modelFailureText);
    }
    return infos.value_or(LineShape::ParameterInfos{});
}

} // namespace

LineShape::LineShape() : processingStatusSubject_(std::make_shared<Support::Subject<LineShapeProcessingStatus>>()) {
    box_.set<&Fields::progress>(Support::Progress::make(-1));
}

// The class derives from enable_shared_from_this, so a shape has to be owned by a shared_ptr; the
// other factories and copy() all start here.
std::shared_ptr<LineShape> LineShape::make() { return std::make_shared<LineShape>(); }

std::shared_ptr<LineShape> LineShape::make(Values values) {
    auto shape = make();
    // didFit is not carried over on this path, which decode also uses. copy() writes the box
    // directly and so keeps the flag.
    values.didFit = false;
    shape->box_.set<&Fields::values>(std::move(values));
    return shape;
}

std::shared_ptr<LineShape> LineShape::make(Chemistry::LineShapeModel model, std::vector<double> tauRange) {
    auto shape = make();
    // Both fields change in one access to the box, so a reader cannot see the new model with the
    // old window.
    shape->box_.modifyAll([&](Fields& f) {
        f.values.shapeModel = model;
        f.values.tauRange = std::move(tauRange);
    });
    return shape;
}

std::shared_ptr<LineShape> LineShape::make(const Line& line, Chemistry::LineShapeModel model,
                                           std::vector<double> tauRange, std::optional<double> shift) {
    auto shape = make(model, tauRange);
    // Without a shift there is no time of flight, so the peak and with it the whole window become
    // 0. With p = 10 and factors 0.9 and 1.1 the model is given the window 9 to 11.
    const double p = shift ? line.timeAtPeak() - *shift : 0;
    std::vector<double> window;
    for (double tau : tauRange)
        window.push_back(tau * p);
    shape->setShapeFitParameterInfo(askModel(model, p, window, double(line.amplitude())));
    return shape;
}

std::shared_ptr<LineShape> LineShape::make(const Line& line, Chemistry::LineShapeModel model,
                                           const std::vector<double>& deltaMassRange, const Lines& lines,
                                           std::optional<double> shift, std::optional<double> stretch) {
    // The window stays empty until it can be derived from masses below, so the early return leaves
    // a shape with peak values but neither a window nor descriptions.
    auto shape = make(model, {});
    const double p = shift ? line.timeAtPeak() - *shift : 0;
    shape->setTimeOfFlightAtPeakValue(p);
    shape->setAmplitudeAtPeakValue(line.amplitude());
    if (!shift || !stretch) return shape;
    const double m = TimeOfFlight::mass(line.timeAtPeak(), *shift, *stretch);
    std::vector<double> masses;
    // The floor keeps a wide negative delta from giving a zero or negative mass.
    for (double delta : deltaMassRange)
        masses.push_back(std::max(m + delta, 0.00001));
    const auto times = TimeOfFlight::times(masses, *shift, *stretch);
    // One time results per mass, so this is where a delta range without exactly two entries is
    // rejected.
    if (times.size() != 2) throw LineShapeError::failedToSetTauRange();
    // The times are absolute, so the shift comes off before dividing by the peak's time of flight.
    // With shift 2, stretch 1 and a peak at 12, p is 10 and m is 100; deltas −19 and +21 give
    // masses 81 and 121, times 11 and 13, and factors 0.9 and 1.1.
    shape->setTauRangeValue({(times[0] - *shift) / p, (times[1] - *shift) / p});
    if (auto cluster = line.shapeCluster()) cluster->updateMassRange(lines, shift, stretch);
    std::vector<double> window;
    for (double tau : shape->tauRange())
        window.push_back(tau * p);
    shape->setShapeFitParameterInfo(askModel(model, line.timeAtPeak() - *shift, window, double(line.amplitude())));
    return shape;
}

void LineShape::copy(const LineShape& other) {
    if (&other == this) return;
    // The other shape is read as one snapshot and this one is written in a single step afterwards,
    // so the two boxes are not accessed at the same time.
    Values theirs = other.values();
    theirs.shapeFitParameterInfo = deepCopy(theirs.shapeFitParameterInfo);
    box_.set<&Fields::values>(std::move(theirs));
}

std::shared_ptr<LineShape> LineShape::copy() const {
    auto shape = make();
    shape->copy(*this);
    return shape;
}

void LineShape::encode(Support::Encoder& encoder) const {
    // One snapshot keeps the written fields consistent with each other even if the shape changes
    // during encoding. didFit is not written.
    const Values v = values();
    auto c = encoder.keyedContainer();
    c.encode("shapeModelWithUser", v.shapeModel);
    c.encode("timeOfFlightAtPeak", v.timeOfFlightAtPeak);
    c.encode("amplitudeAtPeak", v.amplitudeAtPeak);
    c.encodeOrNil("lineArea", v.lineArea);
    c.encodeOrNil("lineAreaCorrected", v.lineAreaCorrected);
    c.encode("lineIntegral", v.lineIntegral);
    c.encodeOrNil("abundance", v.abundance);
    c.encodeOrNil("abundanceCorrected", v.abundanceCorrected);
    c.encodeOrNil("shapeFitParameter", v.shapeFitParameter);
    c.encodeOrNil("shapeFitParameterSigma", v.shapeFitParameterSigma);
    c.encode("shapeFitChi2", v.shapeFitChi2);
    c.encode("isFitted", v.isFitted);
    c.encode("removeShape", v.removeShape);
    c.encode("tauRange", v.tauRange);
    c.encode("shapeFitParameterInfo", v.shapeFitParameterInfo);
    c.encodeOrNil("excludedForFit", v.excludedForFit);
    c.encodeOrNil("ringingFitParameters", v.ringingFitParameters);
    c.encode("ringingRange", v.ringingRange);
    c.encode("isRingingFitted", v.isRingingFitted);
}

std::shared_ptr<LineShape> LineShape::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Values v;
    // An entry under the older key is converted to the current model type. Since encode writes
    // only "shapeModelWithUser", such a shape takes the newer form the next time it is stored.
    if (auto compat = c.decodeIfPresent<Chemistry::LineShapeModelCompat>("shapeModel"))
        v.shapeModel = Chemistry::LineShapeModel::fromCompat(*compat);
    else
        c.decode("shapeModelWithUser", v.shapeModel);
    c.decode("timeOfFlightAtPeak", v.timeOfFlightAtPeak);
    c.decode("amplitudeAtPeak", v.amplitudeAtPeak);
    v.lineArea = c.decodeIfPresent<std::vector<double>>("lineArea");
    v.lineAreaCorrected = c.decodeIfPresent<std::vector<double>>("lineAreaCorrected");
    c.decode("lineIntegral", v.lineIntegral);
    v.abundance = c.decodeIfPresent<std::vector<double>>("abundance");
    v.abundanceCorrected = c.decodeIfPresent<std::vector<double>>("abundanceCorrected");
    v.shapeFitParameter = c.decodeIfPresent<std::vector<double>>("shapeFitParameter");
    v.shapeFitParameterSigma = c.decodeIfPresent<std::vector<double>>("shapeFitParameterSigma");
    v.excludedForFit = c.decodeIfPresent<std::vector<std::vector<double>>>("excludedForFit");
    c.decode("shapeFitChi2", v.shapeFitChi2);
    c.decode("isFitted", v.isFitted);
    c.decode("removeShape", v.removeShape);
    c.decode("tauRange", v.tauRange);
    // Each description decodes as a ShapeInfo.
    c.withDecoder("shapeFitParameterInfo", [&](const Support::Decoder& list) {
        const Chemistry::ShapeInfo prototype;
        auto elements = list.unkeyedContainer();
        while (!elements.isAtEnd()) {
            // Each element is first read as a generic value and then gets a decoder of its own
            // with the list's options, so that the prototype can be passed along with it.
            const auto element = elements.decode<Support::CodingValue>();
            const Support::Decoder one(element, list.options());
            v.shapeFitParameterInfo.push_back(NumericalMethods::ParameterInfo::decode(one, &prototype));
        }
    });
    v.ringingFitParameters = c.decodeIfPresent<std::vector<double>>("ringingFitParameters");
    v.ringingRange = c.decodeIfPresent<std::vector<double>>("ringingRange").value_or(std::vector<double>{});
    v.isRingingFitted = c.decodeIfPresent<bool>("isRingingFitted").value_or(false);
    return make(std::move(v));
}

void LineShape::reportCaughtError(std::exception_ptr error) const {
    processingStatusSubject_->send(LineShapeProcessingStatus::caughtError(std::move(error)));
}

int64_t LineShape::parameterCount(const Chemistry::LineShapeModel& model) {
    // The 0 is not the number of parameters a user model has; comparing a list's size with it only
    // tells whether the list is empty.
    if (model.isUser()) return 0;
    return model.parameterCount();
}

void LineShape::setUpShapeFitParameterInfo(const Line* line, std::optional<std::vector<double>> deltaMassRange,
                                           std::optional<double> shift, std::optional<double> stretch) {
    const auto model = shapeModel();
    if (model.kind() == Chemistry::LineShapeModel::Kind::none) return;
    if (int64_t(shapeFitParameterInfo().size()) == parameterCount(model)) return;
    // A range given by the caller wins; otherwise the offsets come from the shape's present
    // window. Only the first two entries are used.
    const auto range = deltaMassRange ? deltaMassRange : massOffsets(stretch);
    if (!range || range->size() < 2)
        throw LineShapeError::insufficientData("Delta mass range for fixing the TOF fit constraints was not provided");
    // Drops the model together with its descriptions and then throws. It does not return, so the
    // code after the check of line and stretch may dereference both.
    auto reset = [&] {
        box_.modifyAll([](Fields& f) {
            f.values.shapeFitParameterInfo.clear();
            f.values.shapeModel = Chemistry::LineShapeModel();
            f.values.isFitted = false;
        });
        throw LineShapeError::fitInfoSetupFailed();
    };
    if (!line || !stretch) reset();
    const double m = shift ? TimeOfFlight::mass(line->timeAtPeak(), *shift, *stretch) : 0;
    const std::vector<double> masses{std::max(m + (*range)[0], 0.0), m + (*range)[1]};
    // Converting with the stretch alone gives times of flight without the shift, matching the peak
    // value passed beside them.
    const auto window = TimeOfFlight::times(masses, *stretch);
    const double peak = shift ? line->timeAtPeak() - *shift : 0;
    std::optional<ParameterInfos> infos;
    try {
        infos = model.getParameterInfo(peak, window, double(line->amplitude()));
    } catch (const std::exception&) {
        // A throwing model is kept and only the fitted flag is cleared, whereas a model that
        // answers with nothing is replaced by the empty model through reset.
        setIsFitted(false);
        throw LineShapeError::dontKnowYet(modelFailureText);
    }
    if (!infos || infos->empty()) reset();
    box_.modifyAll([&](Fields& f) {
        f.values.shapeFitParameterInfo = std::move(*infos);
        f.values.isFitted = false;
    });
}

void LineShape::refreshShapeFitParameterInfo(std::optional<std::vector<double>> deltaMassRange,
                                             std::optional<double> stretch) {
    if (!deltaMassRange || deltaMassRange->size() < 2 || !stretch) throw LineShapeError::fitInfoSetupFailed();
    const Values v = values();
    // The stored peak is already relative to the shift, hence the shift of 0. With a peak of 10,
    // stretch 1 and deltas −19 and +21, mass 100 gives the window 9 to 11.
    const double m = TimeOfFlight::mass(v.timeOfFlightAtPeak, 0, *stretch);
    const std::vector<double> masses{std::max(m + (*deltaMassRange)[0], 0.0), m + (*deltaMassRange)[1]};
    const auto window = TimeOfFlight::times(masses, *stretch);
    std::optional<ParameterInfos> infos;
    try {
        infos = v.shapeModel.getParameterInfo(v.timeOfFlightAtPeak, window, double(v.amplitudeAtPeak));
    } catch (const std::exception&) {
        throw LineShapeError::fitInfoSetupFailed();
    }
    if (!infos || infos->empty()) throw LineShapeError::fitInfoSetupFailed();
    // Reached only with a non-empty answer, so a failure leaves the previous descriptions in
    // place. isFitted is not touched here; setShapeModel clears it beforehand.
    setShapeFitParameterInfo(std::move(*infos));
}

void LineShape::setShapeModel(Chemistry::LineShapeModel model, std::optional<std::vector<double>> deltaMassRange,
                              std::optional<double> stretch) {
    // The model has to be stored first, because the refresh below reads it back from the box. If
    // the refresh then fails, the new model and the cleared fit remain.
    box_.modifyAll([&](Fields& f) {
        f.values.shapeModel = model;
        f.values.isFitted = false;
        f.values.shapeFitParameter = std::vector<double>{};
        f.values.shapeFitParameterSigma = std::vector<double>{};
    });
    try {
        refreshShapeFitParameterInfo(deltaMassRange ? deltaMassRange : massOffsets(stretch), stretch);
    } catch (const std::exception&) {
        throw LineShapeError::setModelFailed(model);
    }
}

void LineShape::setShapeModel(Chemistry::LineShapeModel model, std::optional<std::vector<double>> deltaMassRange,
                              const MassSpectrum* spectrum) {
    // A null spectrum gives no stretch, so the call ends in setModelFailed after the model has
    // already been changed.
    setShapeModel(model, std::move(deltaMassRange),
                  spectrum ? std::optional(spectrum->stretchParameter()) : std::nullopt);
}

float LineShape::clusterAmplitude(const Line& line, const Lines& lines) const {
    const auto cluster = line.shapeCluster();
    // Starting from no value instead of 0 lets the first member count even when its amplitude is
    // negative.
    std::optional<float> largest;
    if (cluster) {
        const auto members = cluster->linesUUID();
        for (const auto& other : lines) {
            if (!other || std::find(members.begin(), members.end(), other->id()) == members.end()) continue;
            const float a = other->amplitude();
            if (!largest || a > *largest) largest = a;
        }
    }
    return largest.value_or(amplitudeAtPeak());
}

void LineShape::setTauRange(std::vector<double> tauRange, const Line* line, bool respectingCluster) {
    // A clustered line's window is left alone without an error, so the caller gets no sign that
    // the new range was ignored.
    if (respectingCluster && isInCluster(line)) return;
    setTauRangeValue(std::move(tauRange));
}

void LineShape::setTimesAtFWHM(const std::vector<double>& times, Line* line) {
    if (times.empty() || !line) return;
    // Half-maximum times set this way need not agree with the fitted profile, so the shape stops
    // counting as fitted before the line takes them.
    if (isFitted()) setIsFitted(false);
    line->setTimesAtFWHM(times);
}

bool LineShape::isInCluster(const Line* line) { return line && line->shapeCluster() != nullptr; }

bool LineShape::belongsToCompound(const Line* line) { return line && line->compoundID > 0; }

std::optional<LineShape::Lines> LineShape::linesOfSameCompound(const Line* line, const Lines& lines) {
    // No result means that the line is null or has no compound, its ID being below 1. Otherwise
    // the list includes the line itself if it is among the given lines.
    if (!line || line->compoundID < 1) return std::nullopt;
    Lines same;
    for (const auto& other : lines)
        if (other && other->compoundID == line->compoundID) same.push_back(other);
    return same;
}

} // namespace DovArerevid
