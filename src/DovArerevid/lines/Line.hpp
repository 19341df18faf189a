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

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chemistry/catalogs/CodingKeyTable.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "DovArerevid/lines/FieldBox.hpp"
#include "DovArerevid/lines/LineAtGain.hpp"
#include "DovArerevid/lines/Quality.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/IonType.hpp"
#include "Support/core/values/UUID.hpp"

namespace DovArerevid {

class LineShape;
class LineShapeCluster;
class MassSpectrum;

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
#define DOVARE_LINE_FIELD(Type, name, Setter)                                                                    \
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

  private:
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

using LineList = std::vector<std::shared_ptr<Line>>;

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
