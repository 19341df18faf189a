#pragma once
// A group of overlapping lines whose profiles are fitted together with one
// model and one joint parameter vector. It refers to its lines by their ids
// (`linesUUID`); each member line refers to it through `shapeCluster`. Every
// line stores its cluster inside its own keyed form, so after decoding the
// members may hold distinct objects of one cluster: identity, equality and
// hashing rest on `uuid` alone. Held by std::shared_ptr; its stored fields
// sit in one box.

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <vector>

#include "Chemistry/catalogs/CodingKeyTable.hpp"
#include "Chemistry/lines/LineShapeModel.hpp"
#include "Chemistry/lines/LineShapeNoiseModel.hpp"
#include "DovArerevid/lines/FieldBox.hpp"
#include "DovArerevid/shapes/LineShapeClusterProtocol.hpp"
#include "DovArerevid/shapes/LineShapeProcessingStatus.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/core/concurrency/AsyncStream.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class Progress;
}

namespace DovArerevid {

class Line;
class MassSpectrum;

class LineShapeCluster : public LineShapeClusterProtocol, public std::enable_shared_from_this<LineShapeCluster> {
  public:
    using Lines = std::vector<std::shared_ptr<Line>>;

    // The keys of the keyed form with their integer values.
    static constexpr Chemistry::CodingKeyTable<9> codingKeys{{{
        {"id", 0},
        {"lines", 1},
        {"shapeModelWithUser", 8},
        {"massRange", 3},
        {"clusterFitChi2", 4},
        {"isFitted", 5},
        {"linesUUID", 6},
        {"uuid", 7},
        {"shapeModel", 2},
    }}};

    // The persisted fields, in the memberwise form's order.
    struct Values {
        int64_t clusterID = 0;
        Support::UUID uuid = Support::UUID();
        std::vector<Support::UUID> linesUUID;
        Chemistry::LineShapeModel shapeModel;
        std::vector<double> massRange;
        double clusterFitChi2 = 0;
        bool isFitted = false;
    };

    // ---- construction and keyed form (LineShapeCluster.cpp) ----
    LineShapeCluster();
    LineShapeCluster(const LineShapeCluster&) = delete;
    LineShapeCluster& operator=(const LineShapeCluster&) = delete;
    // A new uuid, a random clusterID in [0, 2⁶³ − 1), model none, no lines,
    // an indeterminate progress object.
    static std::shared_ptr<LineShapeCluster> make();
    static std::shared_ptr<LineShapeCluster> make(Values values);

    void copy(const LineShapeCluster& other);
    std::shared_ptr<LineShapeCluster> copy() const;

    // Writes "uuid", "id", "linesUUID", "shapeModelWithUser", "massRange",
    // "clusterFitChi2", "isFitted".
    void encode(Support::Encoder& encoder) const;
    // Legacy "shapeModel" wins; legacy "lines" (whole lines) gives linesUUID.
    // Without "uuid" the cluster's uuid is derived from its "id" (one
    // name-based UUID per id), so the copies its member lines store decode
    // as one cluster.
    static std::shared_ptr<LineShapeCluster> decode(const Support::Decoder& decoder);
    // The name-based UUID of a cluster stored without one.
    static Support::UUID uuidForClusterID(int64_t clusterID);

    // ---- fields ----
    std::shared_ptr<Support::Progress> progress() const { return box_.get<&Fields::progress>(); }
    void setProgress(std::shared_ptr<Support::Progress> progress) { box_.set<&Fields::progress>(std::move(progress)); }
    std::shared_ptr<Support::Cancellable> progressSubscription() const {
        return box_.get<&Fields::progressSubscription>();
    }
    void setProgressSubscription(std::shared_ptr<Support::Cancellable> subscription) {
        box_.set<&Fields::progressSubscription>(std::move(subscription));
    }
    Values values() const { return box_.get<&Fields::values>(); }

#define DOVARE_CLUSTER_FIELD(Type, name, Setter)                                                                       \
    Type name() const override {                                                                                       \
        return box_.read([](const Fields& f) { return f.values.name; });                                               \
    }                                                                                                                  \
    void Setter(Type value) override {                                                                                 \
        box_.modifyAll([&](Fields& f) { f.values.name = std::move(value); });                                          \
    }
    DOVARE_CLUSTER_FIELD(int64_t, clusterID, setClusterID)
    DOVARE_CLUSTER_FIELD(std::vector<Support::UUID>, linesUUID, setLinesUUID)
    DOVARE_CLUSTER_FIELD(Chemistry::LineShapeModel, shapeModel, setShapeModelValue)
    DOVARE_CLUSTER_FIELD(std::vector<double>, massRange, setMassRange)
    DOVARE_CLUSTER_FIELD(double, clusterFitChi2, setClusterFitChi2)
    DOVARE_CLUSTER_FIELD(bool, isFitted, setIsFitted)
#undef DOVARE_CLUSTER_FIELD
    Support::UUID uuid() const override {
        return box_.read([](const Fields& f) { return f.values.uuid; });
    }
    void setUuid(Support::UUID uuid) {
        box_.modifyAll([&](Fields& f) { f.values.uuid = std::move(uuid); });
    }

    Support::Subject<LineShapeProcessingStatus>& processingStatus() const { return *processingStatusSubject_; }

    Support::UUID id() const { return uuid(); }
    friend bool operator==(const LineShapeCluster& a, const LineShapeCluster& b) { return a.uuid() == b.uuid(); }
    size_t hashValue() const { return std::hash<Support::UUID>{}(uuid()); }

    // ---- membership, forming and fitting (LineShapeCluster+MassSpectrum.cpp) ----
    // The lines of the list (or of the spectrum) whose id is a member, in the list's order.
    Lines members(const Lines& lines) const;
    Lines members(const MassSpectrum* spectrum) const;
    // A new cluster for one line (it leaves its old cluster); none without a
    // line or a stretch.
    static std::shared_ptr<LineShapeCluster> makeCluster(const std::shared_ptr<Line>& line, const Lines& lines,
                                                         std::optional<double> shift, std::optional<double> stretch);
    void add(const std::shared_ptr<Line>& line, const Lines& lines, std::optional<double> shift,
             std::optional<double> stretch);
    void add(const std::shared_ptr<Line>& line, const MassSpectrum* spectrum);
    void remove(const std::shared_ptr<Line>& line, const Lines& lines, std::optional<double> shift,
                std::optional<double> stretch);
    void remove(const std::shared_ptr<Line>& line, const MassSpectrum* spectrum);
    void updateMassRange(const Lines& lines, std::optional<double> shift, std::optional<double> stretch);
    // Imposes a mass window on the cluster and limits every member's peak time to it.
    void apply(const std::optional<std::vector<double>>& massRange, const MassSpectrum* spectrum);
    // Clears the fit of every member.
    void resetFit(MassSpectrum* spectrum);
    // Imposes a new model on the cluster and rebuilds the descriptions of the
    // members of another model (±0.5 u around each line's mass).
    void setShapeModel(Chemistry::LineShapeModel model, const MassSpectrum* spectrum);
    // The cluster's mass window as absolute (or relative) times of flight.
    std::optional<std::vector<double>> fittingInterval(const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> fittingInterval(std::optional<double> shift,
                                                       std::optional<double> stretch) const;
    std::optional<std::vector<double>> relativeFittingInterval(const MassSpectrum* spectrum) const;
    std::optional<std::vector<double>> relativeFittingInterval(std::optional<double> stretch) const;
    // The member of the largest amplitude (the first of equals in the spectrum's order).
    std::shared_ptr<Line> strongestLine(const MassSpectrum* spectrum) const;
    float strongestAmplitude(const MassSpectrum* spectrum) const;
    // Look-ups in a list of lines by id and by the id of the assigned line type.
    static std::shared_ptr<Line> line(const Support::UUID& id, const Lines& lines);
    static std::optional<size_t> index(const Support::UUID& id, const Lines& lines);
    static bool contains(const Support::UUID& id, const Lines& lines);
    static std::shared_ptr<Line> lineOfType(const std::optional<Support::UUID>& typeID, const Lines& lines);
    static std::optional<size_t> indexOfType(const std::optional<Support::UUID>& typeID, const Lines& lines);
    static bool containsType(const std::optional<Support::UUID>& typeID, const Lines& lines);

    // ---- joint fit (LineShapeCluster+Fit.cpp) ----
    // The joint fit of the members and their measures (blocking).
    void fitAndMeasure(Chemistry::LineShapeNoiseModel noiseModel, MassSpectrum* spectrum, double countsPerUnit,
                       double voltage);
    // The same as a task stopped by `stop`, with status events and 102 progress units.
    void fitAndMeasureAsync(Chemistry::LineShapeNoiseModel noiseModel, MassSpectrum* spectrum, double countsPerUnit,
                            double voltage, std::stop_token stop = {});
    // Starts fitAndMeasureAsync in its own task (which holds the spectrum)
    // and hands back the progress fractions; the stream ends after 1.0 and
    // also when the task ends without reaching it, and a failure is
    // published as caughtError on the status subject.
    Support::AsyncStream<double> fitAndMeasureWithProgress(Chemistry::LineShapeNoiseModel noiseModel,
                                                           std::shared_ptr<MassSpectrum> spectrum, double countsPerUnit,
                                                           double voltage);
    struct FittingData {
        std::vector<double> times;
        std::vector<float> amplitudes;
    };
    // The samples of an absolute interval minus background and the other lines' profiles.
    FittingData fittingData(const std::vector<double>& interval, const MassSpectrum* spectrum) const;
    // The summed profiles of the fitted lines outside the cluster at absolute times.
    std::vector<double> neighbourProfiles(const std::vector<double>& times, const MassSpectrum* spectrum) const;
    // The model fit of the summed member profiles and the write-back into the members.
    void fitJointProfile(const std::vector<double>& x, const std::vector<double>& y,
                         Chemistry::LineShapeNoiseModel noiseModel, const Lines& lines, double noiseLevel,
                         double countsPerUnit);
    void fitJointProfileAsync(const std::vector<double>& x, const std::vector<double>& y,
                              Chemistry::LineShapeNoiseModel noiseModel, const Lines& lines, double noiseLevel,
                              double countsPerUnit, std::stop_token stop = {});
    void reportCaughtError(std::exception_ptr error) const;

  private:
    void fitAndMeasure(Chemistry::LineShapeNoiseModel noiseModel, MassSpectrum* spectrum, double countsPerUnit,
                       double voltage, const std::stop_token* stop);
    void fitJointProfile(const std::vector<double>& x, const std::vector<double>& y,
                         Chemistry::LineShapeNoiseModel noiseModel, const Lines& lines, double noiseLevel,
                         double countsPerUnit, const std::stop_token* stop);

  public:
  private:
    struct Fields {
        std::shared_ptr<Support::Progress> progress;
        std::shared_ptr<Support::Cancellable> progressSubscription;
        Values values;
    };
    FieldBox<Fields> box_;
    std::shared_ptr<Support::Subject<LineShapeProcessingStatus>> processingStatusSubject_;
};

static_assert(std::is_default_constructible_v<LineShapeCluster>);

} // namespace DovArerevid

template <> struct std::hash<DovArerevid::LineShapeCluster> {
    size_t operator()(const DovArerevid::LineShapeCluster& cluster) const { return cluster.hashValue(); }
};

template <> struct Support::Coding<std::shared_ptr<DovArerevid::LineShapeCluster>> {
    static void encode(Encoder& encoder, const std::shared_ptr<DovArerevid::LineShapeCluster>& cluster) {
        if (cluster)
            cluster->encode(encoder);
        else
            encoder.encodeNil();
    }
    static std::shared_ptr<DovArerevid::LineShapeCluster> decode(const Decoder& decoder) {
        return DovArerevid::LineShapeCluster::decode(decoder);
    }
};
