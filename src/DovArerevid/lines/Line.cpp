/*
 * Creates lines, writes them to and reads them from keyed records, and copies them. Part of a
 * line's state lives in a box that is read or replaced as a whole, while the type's UUID, the
 * flags and a few others are plain members handled separately beside it. Decoding first fills a
 * Record and then hands it to make(), so no line exists until every key has been read. Each line
 * owns a shape from construction on, and copying duplicates shape and cluster rather than sharing
 * them.
 */
#include "DovArerevid/lines/Line.hpp"

#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"

namespace DovArerevid {

// Every line starts with a shape, because the methods that forward to lineShape() dereference it
// without a check.
Line::Line() { box_.set<&Boxed::lineShape>(LineShape::make()); }

std::shared_ptr<Line> Line::make() { return std::make_shared<Line>(); }

std::shared_ptr<Line> Line::make(Record record) {
    auto line = make();
    // All boxed values go in through a single call, so they are set together rather than one by
    // one.
    line->box_.modifyAll([&](Boxed& b) {
        b.id = record.id;
        b.timeAtPeak = record.timeAtPeak;
        b.timesAtFWHM = std::move(record.timesAtFWHM);
        b.amplitude = record.amplitude;
        b.baseline = record.baseline;
        b.amplitudeTarget = std::move(record.amplitudeTarget);
        b.amplitudeSensor = std::move(record.amplitudeSensor);
        b.saturated = record.saturated;
        b.isRinging = record.isRinging;
        b.height = record.height;
        b.s2n = record.s2n;
        b.quality = record.quality;
        b.area = record.area;
        b.nIons = record.nIons;
        b.temperature = record.temperature;
        // A record without a shape keeps the one from the constructor, so the line's shape does
        // not become null.
        if (record.lineShape) b.lineShape = std::move(record.lineShape);
        b.shapeCluster = std::move(record.shapeCluster);
    });
    line->lineTypeUUID = record.lineTypeUUID;
    line->lineAtMultipleGain = std::move(record.lineAtMultipleGain);
    line->isLocked = record.isLocked;
    line->isIgnored = record.isIgnored;
    line->isReference = record.isReference;
    line->importedName = std::move(record.importedName);
    return line;
}

void Line::encode(Support::Encoder& encoder) const {
    // Encoding from one snapshot keeps the boxed values consistent with each other even if the
    // line changes while it is being written.
    const Boxed b = box_.snapshot();
    auto c = encoder.keyedContainer();
    c.encode("timeAtPeak", b.timeAtPeak);
    c.encode("timesAtFWHM", b.timesAtFWHM);
    c.encode("lineAtMultipleGain", lineAtMultipleGain);
    c.encodeOrNil("lineTypeUUID", lineTypeUUID);
    c.encode("amplitude", b.amplitude);
    c.encode("baseline", b.baseline);
    c.encodeOrNil("amplitudeTarget", b.amplitudeTarget);
    c.encodeOrNil("amplitudeSensor", b.amplitudeSensor);
    c.encode("saturated", b.saturated);
    c.encode("isRinging", b.isRinging);
    c.encode("height", b.height);
    c.encode("s2n", b.s2n);
    c.encode("quality", b.quality);
    c.encode("area", b.area);
    c.encode("nIons", b.nIons);
    c.encode("temperature", b.temperature);
    c.encode("lineShape", b.lineShape);
    c.encode("shapeCluster", b.shapeCluster); // null without a cluster
    c.encode("id", b.id);
    c.encode("isLocked", isLocked);
    c.encode("isIgnored", isIgnored);
    c.encode("isReference", isReference);
    c.encode("ionType", b.ionType);
    c.encodeOrNil("importedName", importedName);
}

std::shared_ptr<Line> Line::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Record r;
    c.decode("id", r.id);
    c.decode("timeAtPeak", r.timeAtPeak);
    c.decode("timesAtFWHM", r.timesAtFWHM);
    r.lineTypeUUID = c.decodeIfPresent<Support::UUID>("lineTypeUUID");
    // An older record carries the whole line type; it must decode, and is dropped.
    (void)c.decodeIfPresent<Chemistry::LineType>("lineType");
    c.decode("amplitude", r.amplitude);
    // The baseline may be missing from a record, as may isReference further down; the Record's
    // initial value then stands. Keys read with plain decode are required.
    c.decodeIfPresent("baseline", r.baseline);
    r.amplitudeTarget = c.decodeIfPresent<std::vector<float>>("amplitudeTarget");
    r.amplitudeSensor = c.decodeIfPresent<std::vector<float>>("amplitudeSensor");
    c.decode("saturated", r.saturated);
    c.decode("isRinging", r.isRinging);
    c.decode("height", r.height);
    c.decode("s2n", r.s2n);
    c.decode("quality", r.quality);
    c.decode("area", r.area);
    c.decode("nIons", r.nIons);
    c.decode("temperature", r.temperature);
    r.lineShape = c.decode<std::shared_ptr<LineShape>>("lineShape");
    // The key may be absent or hold null, and in both cases the line ends up without a cluster.
    if (auto cluster = c.decodeIfPresent<std::shared_ptr<LineShapeCluster>>("shapeCluster")) r.shapeCluster = *cluster;
    c.decode("lineAtMultipleGain", r.lineAtMultipleGain);
    c.decode("isLocked", r.isLocked);
    c.decode("isIgnored", r.isIgnored);
    c.decodeIfPresent("isReference", r.isReference);
    r.importedName = c.decodeIfPresent<std::string>("importedName");
    return make(std::move(r));
}

void Line::copy(const Line& other) {
    // Copying a line onto itself would needlessly replace its shape and cluster with duplicates,
    // cutting it off from the cluster it belongs to.
    if (&other == this) return;
    Boxed theirs = other.box_.snapshot();
    // The probability is the one boxed value that stays the target's own; it is saved here and put
    // back before the box is replaced.
    const double probability = box_.get<&Boxed::probability>();
    // The snapshot still points to the other line's shape, so its contents go into a fresh one.
    // Otherwise a later fit or window change on either line would show up in both.
    auto shape = LineShape::make();
    if (theirs.lineShape) shape->copy(*theirs.lineShape);
    theirs.lineShape = std::move(shape);
    if (theirs.shapeCluster) {
        // The cluster is duplicated for the same reason, so the copy does not refer to the cluster
        // object the other line uses.
        auto cluster = LineShapeCluster::make();
        cluster->copy(*theirs.shapeCluster);
        theirs.shapeCluster = std::move(cluster);
    }
    theirs.probability = probability;
    // Everything boxed is replaced at once, including the id, so after this both lines carry the
    // same id and comparisons by id treat them as one.
    box_.replace(std::move(theirs));
    lineTypeUUID = other.lineTypeUUID;
    isLocked = other.isLocked;
    isIgnored = other.isIgnored;
    isReference = other.isReference;
    lineAtMultipleGain = other.lineAtMultipleGain;
}

std::shared_ptr<Line> Line::copy() const {
    // The new line keeps its own initial probability, since copying does not carry that value
    // over.
    auto line = make();
    line->copy(*this);
    return line;
}

} // namespace DovArerevid
