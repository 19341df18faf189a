/*
 * Reads archives in the old format and checks the lines, shapes, clusters, accelerators, waveforms
 * and bulges that come out. Bytes go into a LegacyUnarchiver, which turns the root or a list
 * element into a reader class, and the reader hands over the finished object. The unarchiver keeps
 * state between reads: one archived object met twice gives one shared object, and the class names
 * it accepts can grow while readers run, so the order of reads matters. Entries that cannot be
 * read become absent or take a default, while bytes that are no archive raise a DecodingError.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DovArerevid/legacy/AcceleratorArchivable.hpp"
#include "DovArerevid/legacy/AuxiliaryArchivable.hpp"
#include "DovArerevid/legacy/BulgeArchivable.hpp"
#include "DovArerevid/legacy/LineArchivable.hpp"
#include "DovArerevid/legacy/LineShapeArchivable.hpp"
#include "DovArerevid/legacy/LineShapeClusterArchivable.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "DovArerevid/shapes/LineShapeCluster.hpp"
#include "Support/core/coding/DecodingError.hpp"

using namespace DovArerevid;

namespace {

// Archives made by tests/data/DovArerevid/legacy/make-archives.py.
std::vector<uint8_t> archiveBytes(const std::string& name) {
    // Binary mode keeps the bytes unchanged on platforms that translate line ends.
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/DovArerevid/legacy/" + name, std::ios::binary);
    // A fatal assertion cannot be used in a function that returns a value, so a missing file is
    // recorded as a failure and the caller goes on with an empty vector.
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each call opens an unarchiver of its own, so objects are not shared between two calls. Tests
// about sharing or about the order of reads keep one LegacyUnarchiver instead.
template <typename Archivable> Archivable readRoot(const std::string& name) {
    const auto bytes = archiveBytes(name);
    LegacyUnarchiver archive(bytes);
    auto read = archive.root<Archivable>();
    // The exception ends the test with the file name in its message, before an empty result is
    // dereferenced.
    if (!read) throw std::runtime_error("root of " + name + " is not of the reader's class");
    return *read;
}

// Drops the units, so a quantity is fully checked only together with symbols: 12.5 alone could be
// m/s as well as km/s.
template <typename Kind> std::vector<double> values(const std::vector<CustomUnits::Measurement<Kind>>& list) {
    std::vector<double> result;
    for (const auto& m : list)
        result.push_back(m.value);
    return result;
}
template <typename Kind> std::vector<std::string> symbols(const std::vector<CustomUnits::Measurement<Kind>>& list) {
    std::vector<std::string> result;
    for (const auto& m : list)
        result.push_back(m.unit->symbol());
    return result;
}

} // namespace

TEST(LegacyAccelerator, ReadsQuantitiesByTheirKeyRules) {
    const auto accelerator = readRoot<AcceleratorArchivable>("accelerator-tables.archive").accelerator();
    // A bare number in km/s followed by a zero; a list of numbers in kg; an
    // empty list stays empty; measurements win over the bare number.
    EXPECT_EQ(values(accelerator->speedQD()), (std::vector<double>{12.5, 0}));
    // The filled-in zero takes the unit of the number that was read, which keeps the list in one
    // unit.
    EXPECT_EQ(symbols(accelerator->speedQD()), (std::vector<std::string>{"km/s", "km/s"}));
    EXPECT_EQ(values(accelerator->massQD()), (std::vector<double>{1e-15, 2e-15}));
    EXPECT_EQ(symbols(accelerator->massQD()), (std::vector<std::string>{"kg", "kg"}));
    EXPECT_TRUE(accelerator->radiusQD().empty());
    EXPECT_EQ(values(accelerator->chargeQD()), (std::vector<double>{3, 4}));
    // Two zeros are also what speedQD gives for the empty archive further down, whereas a stored
    // empty list, as for the radius above, stays empty.
    EXPECT_EQ(values(accelerator->featureCharge()), (std::vector<double>{0, 0}));
    // Power-supply speeds are in m/s; a measurement of another dimension is passed over.
    EXPECT_EQ(accelerator->speedPSU().value, 3);
    EXPECT_EQ(accelerator->speedPSU().unit->symbol(), "m/s");
    EXPECT_EQ(accelerator->radiusPSU().value, 0.5);
    EXPECT_EQ(accelerator->chargePSU().value, 7);
    EXPECT_EQ(accelerator->chargePSU().unit->symbol(), "C");
    EXPECT_EQ(accelerator->massPSU().value, 0); // never read
    EXPECT_EQ(accelerator->eventTime(), 42);
    EXPECT_EQ(values(accelerator->edgeTime()), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(symbols(accelerator->edgeTime()), (std::vector<std::string>{"s", "s"}));
    EXPECT_EQ(values(accelerator->featureTimes()), (std::vector<double>{1e-6}));
    EXPECT_EQ(accelerator->edgeS2N(), (std::vector<float>{1, 2}));
    EXPECT_EQ(accelerator->featureEdgeIndex(), (std::vector<int64_t>{3, 4}));
    // Segments keep their own lengths, here two and one; the shorter is not padded.
    EXPECT_EQ(accelerator->featureEdgeSegments(), (std::vector<std::vector<float>>{{1, 2}, {3}}));
    EXPECT_TRUE(accelerator->featureFit().empty());
    EXPECT_TRUE(accelerator->isIncomplete());
    EXPECT_EQ(accelerator->dataProcessingMethod(), LabProcessingMethod::cunningEdgePlusSpeedCorrection);
    EXPECT_EQ(accelerator->waveform(), nullptr);
}

TEST(LegacyAccelerator, MeasurementListsWinAndElementTypesCount) {
    const auto accelerator = readRoot<AcceleratorArchivable>("accelerator-measurements.archive").accelerator();
    // A measurement list keeps its own length: one element here, not the pair made from a bare
    // number or from nothing.
    EXPECT_EQ(values(accelerator->speedQD()), (std::vector<double>{20}));
    EXPECT_EQ(values(accelerator->featureTimes()), (std::vector<double>{0.25}));
    // "edgeTime2" holds a number, not a duration, and there is no "edgeTime".
    EXPECT_TRUE(accelerator->edgeTime().empty());
}

TEST(LegacyAccelerator, ProcessingMethodFromItsFirstByte) {
    // Going by the file names, 6 still selects a method, while 7, an empty entry and an archive
    // without the entry all end at unprocessed.
    const std::pair<const char*, LabProcessingMethod> cases[] = {
        {"accelerator-method-6.archive", LabProcessingMethod::userParametersPlusSpeedCorrection},
        {"accelerator-method-7.archive", LabProcessingMethod::unprocessed},
        {"accelerator-method-empty.archive", LabProcessingMethod::unprocessed},
        {"accelerator-empty.archive", LabProcessingMethod::unprocessed},
    };
    for (const auto& [name, method] : cases)
        EXPECT_EQ(readRoot<AcceleratorArchivable>(name).accelerator()->dataProcessingMethod(), method) << name;
    const auto empty = readRoot<AcceleratorArchivable>("accelerator-empty.archive").accelerator();
    // Defaults differ by quantity: the speed falls back to two zeros, the feature times to an
    // empty list.
    EXPECT_EQ(values(empty->speedQD()), (std::vector<double>{0, 0}));
    EXPECT_TRUE(empty->featureTimes().empty());
}

TEST(LegacyAuxiliary, ReadsWaveformsUnderBothOldNamesOnce) {
    const auto auxiliary = readRoot<AuxiliaryArchivable>("auxiliary-waveforms.archive").auxiliary();
    const auto waveforms = auxiliary->waveforms();
    // Stops here on a wrong count, since the indexing below would otherwise run past the end.
    ASSERT_EQ(waveforms.size(), 3u);
    EXPECT_EQ(waveforms[0]->identifier(), std::optional<std::string>("target"));
    EXPECT_EQ(waveforms[1]->identifier(), std::optional<std::string>("grid"));
    EXPECT_EQ(waveforms[1], waveforms[2]); // one archived object, one waveform
    // A list with an element of an unknown class is no list of waveforms.
    EXPECT_TRUE(readRoot<AuxiliaryArchivable>("auxiliary-unknown.archive").auxiliary()->waveforms().empty());
}

TEST(LegacyLine, ReadsNestedObjectsUnderTheirOldNames) {
    const auto line = readRoot<LineArchivable>("line-nested.archive").line();
    EXPECT_TRUE(line->lineTypeUUID.has_value());
    EXPECT_FALSE(line->lineTypeContainer().has_value());
    EXPECT_EQ(line->timeAtPeak(), 2.5e-6);
    EXPECT_TRUE(line->timesAtFWHM().empty());
    EXPECT_EQ(line->amplitude(), 0.5f);
    EXPECT_EQ(line->amplitudeTarget(), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_FALSE(line->amplitudeSensor().has_value());
    EXPECT_TRUE(line->saturated());
    EXPECT_EQ(line->quality(), Quality::notApplicable); // 7 is no quality
    EXPECT_EQ(line->area(), 8);
    EXPECT_EQ(line->temperature(), 300);
    EXPECT_TRUE(line->isLocked);
    EXPECT_FALSE(line->isIgnored);
    EXPECT_EQ(line->compoundID, -1);
    ASSERT_EQ(line->lineAtMultipleGain.size(), 1u);
    // The gain itself may be absent while the peak values measured at that gain are present.
    const auto& gain = line->lineAtMultipleGain.at("high");
    EXPECT_EQ(gain.amplitudeAtPeak, 0.25f);
    EXPECT_EQ(gain.timeAtPeak, 2e-6);
    EXPECT_TRUE(gain.isClipped);
    EXPECT_FALSE(gain.gain.has_value());

    const auto shape = line->lineShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shapeModel(), Chemistry::LineShapeModel()); // index 999 resolves to no model
    EXPECT_EQ(shape->timeOfFlightAtPeak(), 1.25e-6);
    EXPECT_EQ(shape->lineArea(), (std::vector<double>{6, 0.5}));
    EXPECT_FALSE(shape->abundance().has_value());
    // A new, empty shape has the same range (see the next test), so proof that the stored shape
    // was read comes from values such as its time of flight.
    EXPECT_EQ(shape->tauRange(), (std::vector<double>{0.9, 1.1}));
    EXPECT_TRUE(shape->ringingRange().empty());
    EXPECT_TRUE(shape->isFitted());

    const auto infos = shape->shapeFitParameterInfo();
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0]->value(), 2.5);
    EXPECT_TRUE(infos[0]->fixed());
    // Flags and limits are separate pairs: the limit 1 is in force, while 4 is kept although its
    // flag is off.
    EXPECT_EQ(infos[0]->limited(), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(infos[0]->limits(), (std::array<double, 2>{1, 4}));
    EXPECT_EQ(infos[0]->tieFactor(), 0.5);
    EXPECT_EQ(infos[0]->step(), 0.1);
    EXPECT_EQ(infos[0]->side(), NumericalMethods::ParameterInfo::Side::rightSided);
    // The tie names the parameter read once for both references.
    EXPECT_EQ(infos[1]->tiedToUUID(), infos[0]->uuid());
    EXPECT_EQ(infos[1]->tieFactor(), 1);
    EXPECT_EQ(infos[1]->side(), NumericalMethods::ParameterInfo::Side::oneSidedAutomatic);
    EXPECT_EQ(infos[1]->relStep(), 2);
    // The third parameter is neither limited nor tied; its tie index −1 points to no place in the
    // list.
    EXPECT_FALSE(infos[2]->maxStep().has_value());
    EXPECT_EQ(infos[2]->limited(), (std::array<bool, 2>{false, false}));
    EXPECT_EQ(infos[2]->side(), NumericalMethods::ParameterInfo::Side::twoSided);
    EXPECT_EQ(infos[2]->tiedToIndex(), -1);

    const auto cluster = line->shapeCluster();
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->clusterID(), 17);
    EXPECT_EQ(cluster->massRange(), (std::vector<double>{20, 30}));
    EXPECT_EQ(cluster->clusterFitChi2(), 1.5);
    EXPECT_TRUE(cluster->isFitted());
    // The cluster knows its members by id, and this id must be that of the line object just read,
    // or the two could not be matched up later.
    EXPECT_EQ(cluster->linesUUID(), (std::vector<Support::UUID>{line->id()}));
}

TEST(LegacyLine, ObjectsOfUnknownOrOtherClassesReadAsAbsent) {
    const auto line = readRoot<LineArchivable>("line-unknown.archive").line();
    // Plain values beside an unreadable object still come through, so one unknown class does not
    // cost the whole line.
    EXPECT_EQ(line->quality(), Quality::excellent);
    EXPECT_EQ(line->timesAtFWHM(), (std::vector<double>{1, 2}));
    ASSERT_NE(line->lineShape(), nullptr); // a new, empty shape
    EXPECT_EQ(line->lineShape()->tauRange(), (std::vector<double>{0.9, 1.1}));
    EXPECT_EQ(line->shapeCluster(), nullptr); // a line shape where a cluster belongs
}

TEST(LegacyLine, LinesSharingAClusterShareOneClusterWithBothMembers) {
    const auto bytes = archiveBytes("lines-shared-cluster.archive");
    // One unarchiver serves all three reads, because the sharing checked below is a matter of its
    // state.
    LegacyUnarchiver archive(bytes);
    std::vector<std::shared_ptr<Line>> lines;
    // The value() call throws if the root is not a list, which ends the test instead of looping
    // over nothing.
    const auto elements = archive.elements(archive.rootObject()).value();
    for (const auto& element : elements)
        lines.push_back(archive.object<LineArchivable>(element).value().line());
    ASSERT_EQ(lines.size(), 3u);
    // First and third element refer to one archived line and so give one Line object; the second
    // is a line of its own.
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_NE(lines[0], lines[1]);
    ASSERT_NE(lines[0]->shapeCluster(), nullptr);
    EXPECT_EQ(lines[0]->shapeCluster(), lines[1]->shapeCluster());
    // Two ids for three reads: the line met again is not added twice, and the members stand in the
    // order they were read.
    EXPECT_EQ(lines[0]->shapeCluster()->linesUUID(), (std::vector<Support::UUID>{lines[0]->id(), lines[1]->id()}));
}

TEST(LegacyLine, OldLineNameResolvesOnlyAfterAClusterReaderRan) {
    const auto bytes = archiveBytes("lines-registration-order.archive");
    LegacyUnarchiver archive(bytes);
    const auto elements = archive.elements(archive.rootObject()).value();
    ASSERT_EQ(elements.size(), 3u);
    // This read has to come first. Once the cluster reader below has run, the old line name is
    // known to this archive and the failure could no longer be shown.
    EXPECT_FALSE(archive.object<LineArchivable>(elements[0]));
    EXPECT_TRUE(archive.object<LineShapeClusterArchivable>(elements[1]));
    const auto after = archive.object<LineArchivable>(elements[2]);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->line()->timeAtPeak(), 3e-6);
    // The names are this archive's: a new one starts with the runtime names only.
    LegacyUnarchiver fresh(bytes);
    // The same element was read as a line a moment ago; here no cluster reader has run on the new
    // unarchiver, so the result is empty.
    EXPECT_FALSE(fresh.object<LineArchivable>(fresh.elements(fresh.rootObject()).value()[2]));
}

TEST(LegacyLineShape, TiesBackIntoItselfOrTooDeepReadAsAbsent) {
    const auto selfTied = readRoot<LineShapeArchivable>("shape-self-tied.archive").lineShape();
    // Only the tie is dropped; the parameter that pointed to itself stays in the list.
    ASSERT_EQ(selfTied->shapeFitParameterInfo().size(), 1u);
    EXPECT_FALSE(selfTied->shapeFitParameterInfo()[0]->tiedToUUID().has_value());

    const auto deep = readRoot<LineShapeArchivable>("shape-deep-ties.archive").lineShape();
    const auto infos = deep->shapeFitParameterInfo();
    ASSERT_EQ(infos.size(), 200u);
    EXPECT_EQ(infos[0]->value(), 199);
    EXPECT_TRUE(infos[0]->tiedToUUID().has_value());
    // Each tie that was read names the parameter of the list it refers to.
    size_t ties = 0;
    // Visits the neighbouring pairs (0, 1) to (198, 199), 199 in all. Writing i + 1 < size()
    // avoids the wrap-around of size() − 1 on an empty list, and a tie that was cut holds no id
    // and so does not count.
    for (size_t i = 0; i + 1 < infos.size(); ++i)
        if (infos[i]->tiedToUUID() == infos[i + 1]->uuid()) ++ties;
    // Bounds rather than an exact number leave the depth limit free to move: between 151 and 198
    // ties must survive.
    EXPECT_GT(ties, 150u);
    EXPECT_LT(ties, 199u); // the chain is cut where it gets too deep
}

TEST(LegacyLineShape, OneListSharedByManyShapes) {
    const auto bytes = archiveBytes("shapes-shared-list.archive");
    LegacyUnarchiver archive(bytes);
    const auto elements = archive.elements(archive.rootObject()).value();
    ASSERT_EQ(elements.size(), 300u);
    // Reading the list in full through every reference comes to 300 × 2000 = 600,000 numbers, so
    // the cost of repeated decoding would show here.
    for (const auto& element : elements) {
        const auto shape = archive.object<LineShapeArchivable>(element).value().lineShape();
        ASSERT_TRUE(shape->lineArea().has_value());
        EXPECT_EQ(shape->lineArea()->size(), 2000u);
    }
}

TEST(LegacyBulge, ReadsItsWindowFitAndParameters) {
    const auto bulge = readRoot<BulgeArchivable>("bulge.archive").bulge();
    EXPECT_EQ(bulge->startTime(), 1.5e-6);
    EXPECT_EQ(bulge->endTime(), 4.0e-6);
    EXPECT_EQ(bulge->peakTime(), 2.25e-6);
    EXPECT_EQ(bulge->integral(), 3.5);
    EXPECT_EQ(bulge->ionFraction(), 0.25);
    EXPECT_EQ(bulge->bulgeFit(), BulgeFit::logNormal);
    EXPECT_TRUE(bulge->isFitted());
    // The parameters keep their stored order, since a plain list carries no names to sort them out
    // by.
    EXPECT_EQ(bulge->fitParameters(), (std::vector<double>{1.0, 2.0e-7, 5.0e-7, 1.0e-6}));

    // Fit model 7 is gauss; absent numbers are 0; parameters that are no numbers are none.
    const auto other = readRoot<BulgeArchivable>("bulge-unknown-fit.archive").bulge();
    EXPECT_EQ(other->bulgeFit(), BulgeFit::gauss);
    // An absent number cannot be told from a stored 0 by its value.
    EXPECT_EQ(other->ionFraction(), 0.0);
    EXPECT_EQ(other->peakTime(), 0.0);
    EXPECT_FALSE(other->isFitted());
    EXPECT_TRUE(other->fitParameters().empty());
}

TEST(LegacyArchive, BytesThatAreNoArchiveAreAnError) {
    // These letters begin the header of a binary property list, but the version, the objects and
    // the trailer are lacking. The constructor itself throws, before anything is asked for.
    const std::vector<uint8_t> garbage{'b', 'p', 'l', 'i', 's', 't'};
    EXPECT_THROW(LegacyUnarchiver{garbage}, Support::DecodingError);
    // A root of another class is no object of the reader.
    const auto bytes = archiveBytes("line-nested.archive");
    LegacyUnarchiver archive(bytes);
    // A wrong class is an empty result and no exception: the archive as such is sound and can
    // still be read with the right reader.
    EXPECT_FALSE(archive.root<AcceleratorArchivable>());
}

TEST(LegacyArchive, TruncatedOrDamagedArchivesReadWhatTheyCanOrFailAsDecodingErrors) {
    // Every prefix and every byte inverted in turn: the bytes either are no
    // archive (DecodingError) or read, the damaged parts as absent.
    for (const char* name : {"line-nested.archive", "accelerator-tables.archive"}) {
        SCOPED_TRACE(name);
        const auto intact = archiveBytes(name);
        std::vector<std::vector<uint8_t>> damaged;
        // Lengths run from 0 to one short of the whole, so the intact archive is not among them.
        // Prefixes and inverted copies together make 2n variants of a file of n bytes, and their
        // total size grows with n², which is why the archives used here need to be small.
        for (std::size_t length = 0; length < intact.size(); ++length)
            damaged.emplace_back(intact.begin(), intact.begin() + long(length));
        for (std::size_t at = 0; at < intact.size(); ++at) {
            damaged.push_back(intact);
            // Flipping all eight bits changes the byte whatever its value, 0x00 to 0xff for
            // example, so no variant equals the intact archive.
            damaged.back()[at] ^= 0xff;
        }
        std::size_t read = 0;
        for (const auto& bytes : damaged) {
            // The try block sits inside the loop so that one unreadable variant does not end the
            // run. An exception of another type is not caught and fails the test.
            try {
                LegacyUnarchiver archive(bytes);
                // Reads on into the nested shape, since damage deep inside may come to light only
                // there. The shape can be used unchecked because a line whose stored shape is
                // unreadable gets a new, empty one.
                if (const auto line = archive.root<LineArchivable>()) {
                    (void)line->line()->lineShape()->shapeFitParameterInfo();
                    ++read;
                }
                // Both readers are tried on each variant, whichever file it came from, so the
                // reader of the wrong class meets damaged bytes too.
                if (const auto accelerator = archive.root<AcceleratorArchivable>()) {
                    (void)accelerator->accelerator()->speedQD();
                    ++read;
                }
            } catch (const Support::DecodingError&) {
            }
        }
        EXPECT_GT(read, 0u); // damage outside the object table still reads
    }
}
