#pragma once
// One peak of an impact event's time-of-flight spectrum: its peak and
// half-maximum times, amplitudes, signal-to-noise ratio, fitted line shape and
// shape cluster, and its identification as the UUID of a chemistry line type
// with a quality grade. A shared object (std::shared_ptr) owned by its
// spectrum, shared with the clusters that fit it and the views that show it;
// equal and hashed by its `id`.
//
// A line stores only what was measured on the spectrum's time axis; masses,
// widths and resolving power are computed on demand from a calibration. The
// boxed fields sit in one box per line (each single read or write atomic);
// the plain fields (lineTypeUUID, isLocked, isIgnored, isReference,
// lineAtMultipleGain, compoundID, lineTypeID, importedName) are unguarded, so
// one thread at a time changes the lines of a spectrum.

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/catalogs/CodingKeyTable.hpp"
#include "Chemistry/clusters/ClusterIon.hpp"
#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "DovArerevid/lines/FieldBox.hpp"
#include "DovArerevid/lines/LineAtGain.hpp"
#include "DovArerevid/lines/Quality.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "NumericalMethods/signal/NoiseFilter.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/IonType.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {
class LineTypeLibrary;
class SpectrumTemplate;
} // namespace Chemistry

namespace DovArerevid {

class LineShape;
class LineShapeCluster;
class MassSpectrum;
class LineTypeCandidates;
class Line;
using LineList = std::vector<std::shared_ptr<Line>>;

class Line : public std::enable_shared_from_this<Line> {
public:
    static constexpr std::string_view typeWillChange = "com.tarvik.DovArerevidInfo.Line.typeWillChange";
    static constexpr std::string_view typeDidChange = "com.tarvik.DovArerevidInfo.Line.typeDidChange";

    // The keys of the keyed form; a key's integer is its place in this list.
    static constexpr Chemistry::CodingKeyTable<26> codingKeys{{{
        {"timeAtPeak", 0},
        {"timesAtFWHM", 1},
        {"lineAtMultipleGain", 2},
        {"lineType", 3},
        {"lineTypeID", 4},
        {"amplitude", 5},
        {"amplitudeTarget", 6},
        {"amplitudeSensor", 7},
        {"saturated", 8},
        {"isRinging", 9},
        {"height", 10},
        {"s2n", 11},
        {"quality", 12},
        {"area", 13},
        {"nIons", 14},
        {"temperature", 15},
        {"lineShape", 16},
        {"shapeCluster", 17},
        {"id", 18},
        {"isLocked", 19},
        {"isIgnored", 20},
        {"lineTypeUUID", 21},
        {"baseline", 22},
        {"isReference", 23},
        {"ionType", 24},
        {"importedName", 25},
    }}};

    // The persisted values, in the order decoding reads them: what the
    // designated form takes.
    struct Record {
        Support::UUID id = Support::UUID();
        double timeAtPeak = 0;
        std::vector<double> timesAtFWHM{0, 0};
        std::optional<Support::UUID> lineTypeUUID;
        float amplitude = 0;
        float baseline = 0;
        std::optional<std::vector<float>> amplitudeTarget;
        std::optional<std::vector<float>> amplitudeSensor;
        bool saturated = false;
        bool isRinging = false;
        float height = 0;
        float s2n = 0;
        Quality quality = Quality::notApplicable;
        double area = 0;
        double nIons = 0;
        double temperature = 0;
        std::shared_ptr<LineShape> lineShape; // a new empty shape when null
        std::shared_ptr<LineShapeCluster> shapeCluster;
        std::map<std::string, LineAtGain> lineAtMultipleGain;
        bool isLocked = false;
        bool isIgnored = false;
        bool isReference = false;
        std::optional<std::string> importedName;
    };

    // ---- construction and keyed form (Line.cpp) ----
    Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    // Every field at its default: a new id, a new empty line shape.
    static std::shared_ptr<Line> make();
    // The designated form: the defaults, then every value of the record.
    static std::shared_ptr<Line> make(Record record);

    // The 24 written keys, optional values as explicit nulls.
    void encode(Support::Encoder& encoder) const;
    // A legacy "lineType" record is decoded and dropped; ionType, probability,
    // compoundID, lineTypeID and lineTypeContainer keep their defaults.
    static std::shared_ptr<Line> decode(const Support::Decoder& decoder);

    // ---- boxed fields ----
#define DOVARE_LINE_FIELD(Type, name, Setter)                                                                          \
    Type name() const { return box_.get<&Boxed::name>(); }                                                             \
    void Setter(Type value) { box_.set<&Boxed::name>(std::move(value)); }
    DOVARE_LINE_FIELD(Support::UUID, id, setId)
    DOVARE_LINE_FIELD(double, timeAtPeak, setTimeAtPeakValue)
    DOVARE_LINE_FIELD(std::vector<double>, timesAtFWHM, setTimesAtFWHM)
    DOVARE_LINE_FIELD(Support::IonType, ionType, setIonType)
    DOVARE_LINE_FIELD(std::optional<Chemistry::LineType>, lineTypeContainer, setLineTypeContainer)
    DOVARE_LINE_FIELD(float, amplitude, setAmplitudeValue)
    DOVARE_LINE_FIELD(float, baseline, setBaseline)
    DOVARE_LINE_FIELD(float, height, setHeight)
    DOVARE_LINE_FIELD(float, s2n, setS2n)
    DOVARE_LINE_FIELD(std::optional<std::vector<float>>, amplitudeTarget, setAmplitudeTarget)
    DOVARE_LINE_FIELD(std::optional<std::vector<float>>, amplitudeSensor, setAmplitudeSensor)
    DOVARE_LINE_FIELD(bool, saturated, setSaturated)
    DOVARE_LINE_FIELD(bool, isRinging, setIsRinging)
    DOVARE_LINE_FIELD(Quality, quality, setQuality)
    DOVARE_LINE_FIELD(double, area, setArea)
    DOVARE_LINE_FIELD(double, nIons, setNIons)
    DOVARE_LINE_FIELD(double, temperature, setTemperature)
    DOVARE_LINE_FIELD(std::shared_ptr<LineShape>, lineShape, setLineShape)
    DOVARE_LINE_FIELD(double, probability, setProbability)
    DOVARE_LINE_FIELD(std::shared_ptr<LineShapeCluster>, shapeCluster, setShapeCluster)
#undef DOVARE_LINE_FIELD

    // ---- plain fields ----
    std::optional<Support::UUID> lineTypeUUID;
    bool isLocked = false;
    bool isIgnored = false;
    bool isReference = false;
    std::map<std::string, LineAtGain> lineAtMultipleGain;
    int64_t compoundID = -1;
    int64_t lineTypeID = -1;
    std::optional<std::string> importedName;

    // ---- identity and copies (Line+Behaviour.cpp) ----
    friend bool operator==(const Line& a, const Line& b) { return a.id() == b.id(); }
    size_t hashValue() const { return std::hash<Support::UUID>{}(id()); }
    // Every field but probability, compoundID, lineTypeID and importedName;
    // the line shape and the cluster as new objects with the same values.
    void copy(const Line& other);
    std::shared_ptr<Line> copy() const;

    // ---- line type and calibration (Line+Behaviour.cpp) ----
    // Quality thresholds: level 0 … 4 to a mass tolerance in u.
    using QualityThresholds = std::map<int, float>;

    // The line type of lineTypeUUID, looked up afresh on each call; a failing
    // look-up counts as none. Setting stores the type's uuid (none clears it).
    std::optional<Chemistry::LineType> lineType() const;
    void setLineTypeValue(const std::optional<Chemistry::LineType>& lineType);
    // The same look-up without a copy: the cached line type itself.
    std::shared_ptr<const Chemistry::LineType> sharedLineType() const;
    bool hasLineType() const { return lineTypeUUID.has_value(); }
    void setHasLineType(bool has) {
        if (!has) lineTypeUUID.reset();
    }
    // A text of the assigned type; "???" without one.
    std::string withLineType(const std::function<std::string(const Chemistry::LineType&)>& text) const;
    std::string lineTypeFormula() const;
    std::string lineTypeFormulaIDL() const;
    std::string lineTypeLabel() const;
    std::string lineTypeShortName() const;
    std::string lineTypeFormulaWithCharge() const;
    std::string lineTypeElementalFormula() const;
    double lineTypeMass() const;
    double lineTypeWeight() const;
    int64_t lineTypeNucleonNumber() const;
    bool isClusterIon() const;
    std::optional<Chemistry::ClusterIon> clusterIon() const;
    bool isIsotopologue() const;
    std::optional<double> isotopologueAbundance() const;

    double mass(std::optional<double> shift, std::optional<double> stretch) const;
    double timeSinceShift(std::optional<double> shift) const;
    std::vector<double> massesAtFWHM(std::optional<double> shift, std::optional<double> stretch) const;
    double massWidth(std::optional<double> shift, std::optional<double> stretch) const;
    double massResolution(std::optional<double> shift, std::optional<double> stretch) const;
    // Seconds; 0 for fewer than two times.
    double widthAtFWHM() const;
    double reducedWidthAtFWHM(std::optional<double> shift) const;
    bool isShapeFitted() const;

    // Saturated when amplitude + baseline exceeds 0.99 of the limit (volts).
    void updateSaturation(double limit);
    // Grades the identification by its mass difference to the line type.
    void assessQuality(std::optional<double> shift, std::optional<double> stretch, const QualityThresholds& thresholds);
    // The same with the line's type looked up already (none: no type) and,
    // when given, the line's mass under that calibration.
    void assessQuality(std::optional<double> shift, std::optional<double> stretch, const QualityThresholds& thresholds,
                       const Chemistry::LineType* type, std::optional<double> knownMass = std::nullopt);
    // "time: 12.5µs Na⁺ id: … quality: Good"
    std::string description() const;
    std::string description(std::optional<double> shift, std::optional<double> stretch) const;

    // ---- measures in a spectrum (Line+MassSpectrum.cpp) ----
    double mass(const MassSpectrum* spectrum) const;
    double timeSinceShift(const MassSpectrum* spectrum) const;
    std::vector<double> massesAtFWHM(const MassSpectrum* spectrum) const;
    double massWidth(const MassSpectrum* spectrum) const;
    double massResolution(const MassSpectrum* spectrum) const;
    double reducedWidthAtFWHM(const MassSpectrum* spectrum) const;
    std::optional<double> time(std::optional<double> tau, const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> times(const std::optional<std::vector<double>>& taus,
                                             const MassSpectrum* spectrum) const;

    // ---- line type within a spectrum (Line+MassSpectrum.cpp) ----
    // Assigns or clears the type; a line whose identification changes stops
    // being the reference line; then re-grades. Nothing without a spectrum.
    void setLineType(const std::optional<Chemistry::LineType>& lineType, MassSpectrum* spectrum,
                     const QualityThresholds& thresholds);
    // The same for a type that may be none; true when the line was re-graded.
    bool setLineType(const Chemistry::LineType* lineType, MassSpectrum* spectrum, const QualityThresholds& thresholds);
    // `cached`: what looking up the new type's identifier gives.
    bool setLineType(const Chemistry::LineType* lineType, const Chemistry::LineType* cached, MassSpectrum* spectrum,
                     const QualityThresholds& thresholds, std::optional<double> knownMass = std::nullopt);
    void updateQuality(const MassSpectrum* spectrum, const QualityThresholds& thresholds);
    bool lineTypeBelongs(const Chemistry::LineTypeLibrary* library) const;
    // The place of the type among the library's types of the ion type (cation
    // when none), by ascending mass; the library's count when not found.
    int64_t lineTypeIndex(const Chemistry::LineTypeLibrary* library, std::optional<Support::IonType> ionType) const;

    // ---- line type from a template or a catalog (Line+Template.cpp) ----
    // After the shift: the candidate type goes through setLineType. Before the
    // shift (or without a spectrum) a known assignment is dropped.
    void updateLineType(MassSpectrum* spectrum, const QualityThresholds& thresholds,
                        const Chemistry::LineTypeLibrary* library, const Chemistry::SpectrumTemplate* spectrumTemplate);
    // True when the line was re-graded on the way.
    bool updateLineType(MassSpectrum* spectrum, const QualityThresholds& thresholds,
                        const LineTypeCandidates& candidates);
    // The same with the spectrum's shift and stretch read already, as a pass
    // over all of its lines reads them once.
    bool updateLineType(MassSpectrum& spectrum, double shift, double stretch, const QualityThresholds& thresholds,
                        const LineTypeCandidates& candidates);
    std::optional<Chemistry::LineType> candidateLineType(const Chemistry::SpectrumTemplate* spectrumTemplate,
                                                         const MassSpectrum* spectrum,
                                                         const Chemistry::LineTypeLibrary* library) const;
    double templateProbability(const Chemistry::SpectrumTemplate* spectrumTemplate, const MassSpectrum* spectrum) const;

    // ---- creation and peak amplitude (Line+MassSpectrum.cpp) ----
    static std::shared_ptr<Line> make(MassSpectrum* spectrum, Chemistry::LineShapeModel model,
                                      const std::vector<double>& massOffsets);
    static std::shared_ptr<Line> make(double timeAtPeak, float amplitude, float baseline, MassSpectrum* spectrum,
                                      Chemistry::LineShapeModel model, const std::vector<double>& massOffsets);
    static std::shared_ptr<Line> make(double timeAtPeak, MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter,
                                      int filterDepth, Chemistry::LineShapeModel model,
                                      const std::vector<double>& massOffsets);
    void makeLineShape(Chemistry::LineShapeModel model, const std::vector<double>& massOffsets, MassSpectrum* spectrum);
    // The largest sample (at least 0) within three samples of the peak, on the
    // given samples, else on the spectrum's denoised and background-free
    // waveform within half a stretch of the peak.
    void updateAmplitude(const MassSpectrum* spectrum, const std::optional<std::vector<double>>& times,
                         const std::optional<std::vector<float>>& amplitudes, NumericalMethods::NoiseFilter filter,
                         int filterDepth);

    // ---- the line shape (Line+LineShape.cpp) ----
    Chemistry::LineShapeModel shapeModel() const;
    void setShapeModel(Chemistry::LineShapeModel model);
    bool isRingingFitted() const;
    void setIsRingingFitted(bool fitted);
    std::vector<double> ringingRange() const;
    void setRingingRange(std::vector<double> range);
    std::optional<std::vector<double>> ringingInterval() const;
    std::vector<double> tauSpan() const;
    std::optional<std::vector<double>> tauAtFWHM(std::optional<double> offset) const;
    std::optional<double> time(std::optional<double> tau, std::optional<double> offset) const;
    std::optional<std::vector<double>> tauTimes(std::optional<double> offset) const;
    std::optional<std::vector<double>> tauMasses(std::optional<double> stretch) const;
    std::optional<std::vector<double>> timeOffsetsAtFWHM(std::optional<double> offset) const;
    std::optional<std::vector<double>> times(const std::optional<std::vector<double>>& taus,
                                             std::optional<double> offset) const;
    void setTauRange(const std::optional<std::vector<double>>& times, std::optional<double> offset);
    // The window as given, unless the flag is set and the line is clustered.
    void setTauRangeUnlessClustered(std::vector<double> tauRange, bool unlessClustered);
    void setTauRangeFromMasses(const std::optional<std::vector<double>>& masses, std::optional<double> shift,
                               std::optional<double> stretch);
    // The window as the line's mass plus two offsets (at least 0 u).
    void setTauRangeFromMassOffsets(const std::optional<std::vector<double>>& massOffsets, std::optional<double> shift,
                                    std::optional<double> stretch);
    // Limits the shape fit's peak time to the line's mass plus the offsets.
    void limitPeakTime(const std::vector<double>& massOffsets, std::optional<double> shift,
                       std::optional<double> stretch);
    float clusterPeakAmplitude(const LineList& lines) const;
    // A new model with cleared fit results, its fit prepared for the window's
    // mass offsets; throws setModelFailed (the model stays) when that fails.
    void setShapeModel(Chemistry::LineShapeModel model, std::optional<double> shift, std::optional<double> stretch);
    // For a clustered line only: the window from two times, then the
    // cluster's mass range and, with a calibration, this line's peak-time
    // limits from it.
    void setClusterTauRangeFromTimes(const std::optional<std::vector<double>>& times, std::optional<double> offset,
                                     const std::vector<double>& massRange, std::optional<double> stretch);
    void setClusterTauRangeFromMasses(const std::optional<std::vector<double>>& masses,
                                      const std::vector<double>& massRange, std::optional<double> shift,
                                      std::optional<double> stretch);
    void initialiseShapeFit(std::optional<std::vector<double>> deltaMassRange, std::optional<double> shift,
                            std::optional<double> stretch);
    std::optional<std::vector<double>> ringingRange(std::optional<double> offset) const;
    std::optional<double> ringingPeriod() const;
    std::optional<double> ringingDecayTime() const;
    std::optional<std::vector<float>> ringingValues(const std::vector<double>& times) const;
    // The fitted profile sampled over an absolute interval; none without an interval.
    std::optional<LineShape::FittedProfile> profileCurve(const std::optional<std::vector<double>>& interval,
                                                         std::optional<double> shift, int64_t points) const;
    // The ringing fit of residual amplitudes at relative times.
    void fitRinging(const std::vector<float>& amplitudes, const std::vector<double>& times,
                    const std::shared_ptr<NumericalMethods::ParameterInfo>& decay,
                    const std::shared_ptr<NumericalMethods::ParameterInfo>& period, double noiseLevel, bool verbose,
                    std::stop_token stop = {});
    std::optional<LineShape::RingingProfile> ringingCurve(const std::optional<std::vector<double>>& interval,
                                                          int64_t count) const;

    // ---- the line shape within a spectrum (Line+LineShape.cpp) ----
    void setTauRangeFromTimes(const std::optional<std::vector<double>>& times, const MassSpectrum* spectrum);
    void setTauRangeFromMasses(const std::optional<std::vector<double>>& masses, const MassSpectrum* spectrum);
    void setTauRangeFromMassOffsets(const std::optional<std::vector<double>>& massOffsets,
                                    const MassSpectrum* spectrum);
    void limitPeakTime(const std::vector<double>& massOffsets, const MassSpectrum* spectrum);
    std::optional<std::vector<double>> timeOffsetsAtFWHM(const MassSpectrum* spectrum) const;
    // Clears the fit of the shape (and of the cluster's members).
    void refreshLineShape(MassSpectrum* spectrum);
    // The shape's peak time and amplitude from the line's.
    void updateLineShape(MassSpectrum* spectrum);
    void setTimeAtPeak(double time, MassSpectrum* spectrum, NumericalMethods::NoiseFilter filter, int filterDepth,
                       const QualityThresholds& thresholds);
    void shiftTime(double delta, MassSpectrum* spectrum);
    void setAmplitude(float amplitude, float baseline, MassSpectrum* spectrum);
    void clearInfiniteAmplitude(MassSpectrum* spectrum);
    double relativeArea(const MassSpectrum* spectrum) const;
    // The single-line fit, or the cluster's joint fit for a clustered line.
    void fitLineShape(MassSpectrum* spectrum, Chemistry::LineShapeNoiseModel noiseModel,
                      std::array<double, 2> includeLinesWithin, bool removeRinging, double countsPerUnit,
                      double voltage);
    // The same fits as a task of their own: returns at once with the fit's
    // progress fractions; the task holds this line and the spectrum.
    Support::AsyncStream<double> fitLineShapeWithProgress(std::shared_ptr<MassSpectrum> spectrum,
                                                          Chemistry::LineShapeNoiseModel noiseModel,
                                                          std::array<double, 2> includeLinesWithin,
                                                          bool removeRinging, double countsPerUnit, double voltage);
    // The measures of an unclustered line from its fitted shape (a clustered
    // line's come with its cluster's fit).
    void refreshShapeResults(MassSpectrum* spectrum, double voltage);
    // The ringing fit over the shape's ringing window in the spectrum.
    void fitRinging(MassSpectrum* spectrum, const std::shared_ptr<NumericalMethods::ParameterInfo>& decay,
                    const std::shared_ptr<NumericalMethods::ParameterInfo>& period, bool verbose,
                    std::stop_token stop = {});
    void updateTimeOfFlight(const MassSpectrum* spectrum);
    void updateAbundance(const MassSpectrum* spectrum);
    void addToCluster(const std::shared_ptr<LineShapeCluster>& cluster, const MassSpectrum* spectrum);
    void removeFromCluster(const MassSpectrum* spectrum);
    // The cluster's lines in the spectrum; none without a cluster.
    static std::optional<LineList> lines(const std::shared_ptr<LineShapeCluster>& cluster,
                                         const MassSpectrum* spectrum);

private:
    // The identification's steps, with plain values for a pass over many lines.
    // Stores the type's identifier (none: none) unless the line has it
    // already; a line that changes stops being the spectrum's reference line.
    bool changeLineType(const Support::UUID* uuid, MassSpectrum* spectrum);
    // Grades the line at the mass against the type's mass (none: no type,
    // fail); `current` is the grade as read just before, written again only
    // when it changes.
    void grade(const double* typeMass, double mass, const QualityThresholds& thresholds, Quality current);

    struct Boxed {
        Support::UUID id = Support::UUID();
        double timeAtPeak = 0;
        std::vector<double> timesAtFWHM{0, 0};
        Support::IonType ionType = Support::IonType::cation;
        std::optional<Chemistry::LineType> lineTypeContainer;
        float amplitude = 0;
        float baseline = 0;
        float height = 0;
        float s2n = 0;
        std::optional<std::vector<float>> amplitudeTarget;
        std::optional<std::vector<float>> amplitudeSensor;
        bool saturated = false;
        bool isRinging = false;
        Quality quality = Quality::notApplicable;
        double area = 0;
        double nIons = 0;
        double temperature = 0;
        std::shared_ptr<LineShape> lineShape;
        double probability = 0;
        std::shared_ptr<LineShapeCluster> shapeCluster;
    };
    FieldBox<Boxed> box_;
};

} // namespace DovArerevid

template <> struct std::hash<DovArerevid::Line> {
    size_t operator()(const DovArerevid::Line& line) const { return line.hashValue(); }
};

template <> struct Support::Coding<std::shared_ptr<DovArerevid::Line>> {
    static void encode(Encoder& encoder, const std::shared_ptr<DovArerevid::Line>& line) {
        if (line)
            line->encode(encoder);
        else
            encoder.encodeNil();
    }
    static std::shared_ptr<DovArerevid::Line> decode(const Decoder& decoder) {
        return DovArerevid::Line::decode(decoder);
    }
};
