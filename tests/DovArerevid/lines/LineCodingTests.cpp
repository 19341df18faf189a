/*
 * Sends lines through JSON and property lists and checks what comes back, which keys may be
 * absent, how keys are numbered and what a copy carries over. One fully filled line serves most of
 * the tests. Variants of its JSON are made by encoding it, editing the decoded tree and encoding
 * again, so they follow the real output as the format changes. A Python script reads both written
 * forms as an independent check on the encoders.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "DovArerevid/PythonReading.hpp"
#include "DovArerevid/lines/Line.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/PropertyListEncoder.hpp"

using namespace DovArerevid;

namespace {

// Most values here differ from a fresh line's, so a field lost in coding shows up as a mismatch.
// amplitudeTarget, importedName and isIgnored stay unset to cover the other side. The float values
// are exact binary fractions such as 0.75 and 0.125, so the tests can compare them with plain
// equality.
std::shared_ptr<Line> sampleLine() {
    Line::Record r;
    r.timeAtPeak = 1.25e-5;
    r.timesAtFWHM = {1.24e-5, 1.27e-5};
    r.lineTypeUUID = Support::UUID::parse("0D4E5F60-1111-4222-8333-944455556666");
    r.amplitude = 0.75f;
    r.baseline = 0.125f;
    r.amplitudeSensor = std::vector<float>{0.5f, 0.25f};
    r.saturated = true;
    r.height = 0.5f;
    r.s2n = 42;
    r.quality = Quality::good;
    r.area = 3.5e-9;
    r.nIons = 120;
    r.temperature = 900;
    r.isLocked = true;
    r.isReference = true;
    r.lineAtMultipleGain["wf-1"] = LineAtGain(Instruments::Gain::gain3, std::nullopt, 0.25f, 800.0f, 1.25e-5, false);
    auto line = Line::make(r);
    auto cluster = LineShapeCluster::make();
    // The cluster refers to its lines by id while the line holds the cluster itself, so the line
    // has to exist before the cluster can be filled.
    cluster->setLinesUUID({line->id()});
    line->setShapeCluster(cluster);
    line->lineShape()->setShapeModelValue(Chemistry::LineShapeModel(Chemistry::LineShapeModel::Kind::gs));
    return line;
}

// The line's JSON with some keys removed or replaced, through the coding tree.
std::string editedJSON(const Line& line, std::initializer_list<const char*> removed, const std::string& extraKey = "",
                       const std::string& extraJSON = "") {
    std::string json = Support::JSONEncoder().encode(line);
    auto tree = Support::JSONDecoder().decode<Support::CodingValue>(json);
    const auto& dictionary = tree.dictionary();
    Support::CodingValue::Dictionary kept;
    for (const auto& [key, value] : dictionary) {
        bool drop = false;
        for (const char* r : removed)
            drop = drop || key == r;
        // A name in the removal list that matches no key has no effect.
        if (!drop) kept.insertOrAssign(key, value);
    }
    // An empty extraKey means nothing is added. Otherwise extraJSON is decoded as a document of
    // its own, so it must be valid JSON by itself, and it replaces an entry of the same name.
    if (!extraKey.empty())
        kept.insertOrAssign(extraKey, Support::JSONDecoder().decode<Support::CodingValue>(extraJSON));
    return Support::JSONEncoder().encode(Support::CodingValue(std::move(kept)));
}

} // namespace

// The four values set here must not survive decoding: they are moved off their defaults first, or
// the last expectations would pass without proving a reset. ionType is present in the JSON, as the
// Python test shows, yet an anion reads back as a cation.
TEST(LineCoding, RoundTripKeepsWrittenFieldsAndResetsTheRest) {
    auto line = sampleLine();
    line->setIonType(Support::IonType::anion);
    line->setProbability(0.5);
    line->compoundID = 4;
    line->lineTypeID = 7;
    const auto back = Support::JSONDecoder().decode<std::shared_ptr<Line>>(Support::JSONEncoder().encode(line));
    EXPECT_EQ(back->id(), line->id());
    EXPECT_EQ(back->timeAtPeak(), line->timeAtPeak());
    EXPECT_EQ(back->timesAtFWHM(), line->timesAtFWHM());
    EXPECT_EQ(back->lineTypeUUID, line->lineTypeUUID);
    EXPECT_EQ(back->amplitude(), 0.75f);
    EXPECT_EQ(back->baseline(), 0.125f);
    EXPECT_EQ(back->amplitudeSensor(), line->amplitudeSensor());
    EXPECT_EQ(back->amplitudeTarget(), std::nullopt);
    EXPECT_EQ(back->quality(), Quality::good);
    EXPECT_TRUE(back->saturated() && back->isLocked && back->isReference && !back->isIgnored);
    EXPECT_EQ(back->lineAtMultipleGain.at("wf-1"), line->lineAtMultipleGain.at("wf-1"));
    // The pointers are dereferenced because the decoded line has its own shape object; only the
    // contents can match.
    EXPECT_EQ(*back->lineShape(), *line->lineShape());
    ASSERT_TRUE(back->shapeCluster());
    EXPECT_EQ(*back->shapeCluster(), *line->shapeCluster());
    // The cluster's reference still resolves after decoding because the line's id is stored and
    // restored unchanged.
    EXPECT_EQ(back->shapeCluster()->linesUUID(), std::vector<Support::UUID>{line->id()});
    EXPECT_EQ(back->ionType(), Support::IonType::cation);
    EXPECT_EQ(back->probability(), 0);
    EXPECT_EQ(back->compoundID, -1);
    EXPECT_EQ(back->lineTypeID, -1);
}

// Absent keys fall back to defaults: the sample's baseline of 0.125 becomes 0 and its true
// isReference becomes false.
TEST(LineCoding, MissingOptionalKeysAndTheLegacyLineType) {
    const auto line = sampleLine();
    const auto bare = Support::JSONDecoder().decode<std::shared_ptr<Line>>(
        editedJSON(*line, {"baseline", "isReference", "amplitudeTarget", "amplitudeSensor", "shapeCluster",
                           "lineTypeUUID", "importedName"}));
    EXPECT_EQ(bare->baseline(), 0);
    EXPECT_FALSE(bare->isReference);
    EXPECT_FALSE(bare->amplitudeSensor());
    EXPECT_FALSE(bare->shapeCluster());
    EXPECT_FALSE(bare->lineTypeUUID);
    EXPECT_FALSE(bare->importedName);

    // A lineType entry is accepted on reading but leaves no trace. Comparing the re-encoded texts
    // covers all written fields at once and shows that the key is not written again.
    const std::string legacy = Support::JSONEncoder().encode(Chemistry::LineType::sodium23());
    const auto withType =
        Support::JSONDecoder().decode<std::shared_ptr<Line>>(editedJSON(*line, {}, "lineType", legacy));
    EXPECT_EQ(Support::JSONEncoder().encode(withType), Support::JSONEncoder().encode(line));
    // The lineType value is still decoded rather than skipped, so one of the wrong form fails the
    // whole line.
    EXPECT_THROW((void)Support::JSONDecoder().decode<std::shared_ptr<Line>>(editedJSON(*line, {}, "lineType", "[1,2]")),
                 Support::DecodingError);
    // isIgnored has no fallback, unlike isReference, so its absence is an error.
    EXPECT_THROW((void)Support::JSONDecoder().decode<std::shared_ptr<Line>>(editedJSON(*line, {"isIgnored"})),
                 Support::DecodingError);
}

TEST(LineCoding, PythonReadsTheJSONAndPropertyListForms) {
    auto line = Line::make();
    // The leading bytes select the parser. Property lists have no null, so the text '$null' counts
    // as one, and float() evens out numbers that JSON may write as 0 and a property list as 0.0.
    const std::string script =
        "import json, plistlib, sys\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "d = plistlib.loads(raw) if raw.startswith(b'bplist') or raw.startswith(b'<?xml') else json.loads(raw)\n"
        "null = lambda v: v is None or v == '$null'\n"
        "print(len(d), sorted(k for k in d if null(d[k])), d['ionType'], d['quality'], 'lineType' in d,\n"
        "      [float(x) for x in d['timesAtFWHM']], sorted(d['lineShape'])[:3])\n";
    // Five of the 24 entries are null: unset optionals keep their key instead of being left out.
    // Both forms must give exactly this text.
    const std::string expected =
        "24 ['amplitudeSensor', 'amplitudeTarget', 'importedName', 'lineTypeUUID', 'shapeCluster'] 0 0 False "
        "[0.0, 0.0] ['abundance', 'abundanceCorrected', 'amplitudeAtPeak']\n";
    EXPECT_EQ(Testing::pythonReading(Support::JSONEncoder().encode(line), script), expected);
    EXPECT_EQ(Testing::pythonReading(Support::PropertyListEncoder().encode(line), script), expected);
    // A stored null assignment reads back as none.
    const auto back = Support::JSONDecoder().decode<std::shared_ptr<Line>>(Support::JSONEncoder().encode(line));
    EXPECT_FALSE(back->lineTypeUUID);
}

// lineType keeps position 3 although it is no longer written; taking it out of the list would move
// lineTypeUUID from 21 to 20. Position 25 is the last, so 26 has no text, and probability is not a
// key.
TEST(LineCoding, KeyIntegersArePositions) {
    EXPECT_EQ(Line::codingKeys.value("timeAtPeak"), 0);
    EXPECT_EQ(Line::codingKeys.value("lineType"), 3);
    EXPECT_EQ(Line::codingKeys.value("importedName"), 25);
    EXPECT_EQ(Line::codingKeys.text(21), "lineTypeUUID");
    EXPECT_EQ(Line::codingKeys.text(26), std::nullopt);
    EXPECT_EQ(Line::codingKeys.value("probability"), std::nullopt);
}

TEST(Line, FreshLinesAndCopies) {
    const auto a = Line::make(), b = Line::make();
    EXPECT_NE(a->id(), b->id());
    // Shared pointers compare by address, so this asks for separate shape objects, not for
    // different contents.
    EXPECT_NE(a->lineShape(), b->lineShape());
    auto line = sampleLine();
    line->compoundID = 3;
    line->importedName = "x";
    const auto copy = line->copy();
    // The copy is equal even though its compoundID is -1 instead of 3 and its importedName is
    // gone, so equality does not look at these two.
    EXPECT_EQ(*copy, *line);
    EXPECT_NE(copy->lineShape(), line->lineShape());
    EXPECT_EQ(*copy->lineShape(), *line->lineShape());
    EXPECT_NE(copy->shapeCluster(), line->shapeCluster());
    EXPECT_EQ(*copy->shapeCluster(), *line->shapeCluster());
    EXPECT_EQ(copy->compoundID, -1);
    EXPECT_FALSE(copy->importedName);
    EXPECT_TRUE(copy->isLocked);
    // Equal lines must hash alike, so both hashes collapse into one set entry.
    std::unordered_set<size_t> hashes{line->hashValue(), copy->hashValue()};
    EXPECT_EQ(hashes.size(), 1u);
}
