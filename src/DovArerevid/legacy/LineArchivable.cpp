/*
 * Rebuilds one line from its archived object: it registers the class names of nested objects,
 * gathers the fields in a `Line::Record`, makes the line and then enters the line's id in its
 * cluster. Nested objects go through the archive, which gives the same reader for a repeated
 * reference, so lines that refer to one cluster share it. An absent or unusable field leaves a
 * default and does not fail the line.
 */
#include "DovArerevid/legacy/LineArchivable.hpp"

#include <algorithm>

#include "DovArerevid/legacy/ArchivedLineType.hpp"
#include "DovArerevid/legacy/LineAtGainArchivable.hpp"
#include "DovArerevid/legacy/LineShapeArchivable.hpp"
#include "DovArerevid/legacy/LineShapeClusterArchivable.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"

namespace DovArerevid {

namespace {

using Object = Support::KeyedArchiveObject;

// All or nothing: an entry that does not read as a per-gain record empties the map instead of
// leaving a gap. Two entries take 3 from the budget, and each record built takes 1 more.
std::map<std::string, LineAtGain> lineAtMultipleGain(LegacyUnarchiver& archive, const Object& object) {
    std::map<std::string, LineAtGain> records;
    const auto member = LegacyUnarchiver::memberObject(object, "lineAtMultipleGain");
    if (!member) return records;
    try {
        const auto entries = member->dictionaryEntries();
        if (!archive.spend(entries.size() + 1)) return {};
        for (const auto& [key, value] : entries) {
            const auto record = archive.object<LineAtGainArchivable>(value);
            if (!record) return {};
            records.insert_or_assign(key.string(), record->lineAtGain());
        }
    } catch (const std::exception&) {
        return {};
    }
    return records;
}

} // namespace

LineArchivable::LineArchivable(LegacyUnarchiver& archive, const Object& object) {
    // These names must be registered before the member reads below, since `object` refuses an
    // object whose class name is not in the table yet. They stay registered for the rest of the
    // archive.
    archive.registerClass("Event.LineShape", LegacyClass::lineShape);
    archive.registerClass("Spectrum.LineShape", LegacyClass::lineShape);
    archive.registerClass("Spectrum.LineShapeCluster", LegacyClass::lineShapeCluster);
    archive.registerClass("Event.LineDynode", LegacyClass::lineDynode);
    archive.registerClass("LineType.LineType", LegacyClass::lineType);
    archive.registerClass("Spectrum.LineType", LegacyClass::lineType);
    archive.registerClass("Spectrum.LineAtGain", LegacyClass::lineAtGain);

    Line::Record record;
    if (const auto type = archive.member<ArchivedLineType>(object, "lineType")) record.lineTypeUUID = type->uuid();
    record.lineAtMultipleGain = lineAtMultipleGain(archive, object);
    record.timeAtPeak = LegacyUnarchiver::decodeDouble(object, "timeAtPeak");
    // Without the array the list is empty; `widthAtFWHM` answers 0 for fewer than two times.
    record.timesAtFWHM = archive.doubles(object, "timesAtFWHM").value_or(std::vector<double>{});
    record.amplitude = LegacyUnarchiver::decodeFloat(object, "amplitude");
    // Stays optional, so an absent array remains distinct from an empty one.
    record.amplitudeTarget = archive.floats(object, "amplitudeTarget");
    record.amplitudeSensor = archive.floats(object, "amplitudeSensor");
    record.saturated = LegacyUnarchiver::decodeBool(object, "saturated");
    record.isRinging = LegacyUnarchiver::decodeBool(object, "isRinging");
    record.height = LegacyUnarchiver::decodeFloat(object, "height");
    record.s2n = LegacyUnarchiver::decodeFloat(object, "s2n");
    // An absent key decodes as 0 and goes through the same conversion; a raw value that
    // `qualityFromRaw` rejects becomes `notApplicable`.
    record.quality =
        qualityFromRaw(LegacyUnarchiver::decodeInteger(object, "quality")).value_or(Quality::notApplicable);
    record.area = LegacyUnarchiver::decodeDouble(object, "area");
    record.nIons = LegacyUnarchiver::decodeDouble(object, "nIons");
    record.temperature = LegacyUnarchiver::decodeDouble(object, "temperature");
    if (const auto shape = archive.member<LineShapeArchivable>(object, "lineShape"))
        record.lineShape = shape->lineShape();
    if (const auto cluster = archive.member<LineShapeClusterArchivable>(object, "shapeCluster"))
        record.shapeCluster = cluster->lineShapeCluster();
    record.isLocked = LegacyUnarchiver::decodeBool(object, "isLocked");
    record.isIgnored = LegacyUnarchiver::decodeBool(object, "isIgnored");
    line_ = Line::make(std::move(record));
    // Older archives keep a cluster's members only through the lines'
    // references to it: each line read with a cluster joins it.
    if (const auto& cluster = line_->shapeCluster()) {
        // Works on a copy of the list and writes the whole list back. Ids are appended in the
        // order the lines are read, and the search keeps an id that is already listed from
        // entering twice: {A} becomes {A, B} when line B is read, and stays so if B is there
        // already.
        auto members = cluster->linesUUID();
        if (std::find(members.begin(), members.end(), line_->id()) == members.end()) {
            members.push_back(line_->id());
            cluster->setLinesUUID(std::move(members));
        }
    }
}

} // namespace DovArerevid
