/*
 * Checks the operations that change or query a spectrum's line list: removing a mass range or
 * duplicates, grouping, ignoring lines for the stretch, cluster lengths and centring. Most tests
 * place lines by mass, using a fixed calibration that turns a mass into a time. Two threads run
 * through them: linesStateChange sends once for each removed line, and the reference line anchors
 * the shift, so removing or moving it can change the masses of the other lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Chemistry/clusters/ClusterType.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "SpectrumOperationsSupport.hpp"
#include "TestLog/LogCapture.hpp"

using Events::Spectrum;
using Events::Testing::lineAt;
using Events::Testing::registeredLineType;

namespace {

// With these values a line of mass m lies at 1e-6 times the root of m, so mass 12 is at about
// 3.46e-6.
constexpr double stretch = 1e-6, shift = 0.0;

std::shared_ptr<Spectrum> calibrated() {
    auto spectrum = Spectrum::make();
    spectrum->setStretchParameter(stretch);
    spectrum->setShiftParameter(shift);
    return spectrum;
}

// The inverse of the mass scale set by calibrated(). It holds only while the spectrum keeps that
// stretch and shift.
double timeOf(double mass) { return shift + stretch * std::sqrt(mass); }

// Signals on linesStateChange after subscribing.
struct LineSignals {
    // Subscribing delivers a value at once, so the count is set back to 0 in the body. The sink
    // captures this, so the object must stay where it was built.
    explicit LineSignals(Spectrum& spectrum)
        : token(spectrum.linesStateChange().sink([this](Spectrum::Signal) { ++count; })) {
        count = 0;
    }
    // Declared before token, because the sink can already run while token is being initialised and
    // needs an initialised count.
    int count = 0;
    Support::Cancellable token;
};

} // namespace

TEST(SpectrumLineList, RemovingAMassRange) {
    const auto spectrum = calibrated();
    const auto at5 = lineAt(timeOf(5)), at6 = lineAt(timeOf(6)), at65 = lineAt(timeOf(6.5)), at7 = lineAt(timeOf(7));
    spectrum->setLines({at5, at6, at65, at7});
    LineSignals signals(*spectrum);
    TestLog::LogCapture log("Event.Spectrum");
    // The bounds are exclusive: the lines at 5 and 7 stay, those at 6 and 6.5 go.
    EXPECT_EQ(spectrum->removeLines({5, 7}), 2);
    EXPECT_EQ(spectrum->lineList(), (DovArerevid::LineList{at5, at7}));
    EXPECT_EQ(signals.count, 2);
    EXPECT_TRUE(log.contains("Remove Lines"));
    // A reversed range and a range with a single value remove nothing.
    EXPECT_EQ(spectrum->removeLines({7, 5}), 0);
    EXPECT_EQ(spectrum->removeLines({5}), 0);
    EXPECT_EQ(spectrum->lineList().size(), 2u);
}

TEST(SpectrumLineList, RemovingAMassRangeKeepsOrRestoresTheReferenceLine) {
    // A short name that differs from the formula: the line is found again by its formula.
    Chemistry::LineType named = registeredLineType(12.0, "C");
    named.shortName = "carbon";
    named.save();
    const auto spectrum = calibrated();
    const auto reference = lineAt(timeOf(12), &named), other = lineAt(timeOf(6));
    spectrum->setLines({other, reference});
    spectrum->assignReferenceLine(reference);
    ASSERT_EQ(spectrum->referenceLineUUID(), reference->id());
    // Only the line at 6 lies in the range, so the reference must come through with its id and its
    // flag.
    EXPECT_EQ(spectrum->removeLines({5, 7}), 1);
    EXPECT_EQ(spectrum->referenceLineUUID(), reference->id());
    EXPECT_TRUE(reference->isReference);

    // The reference line itself removed: a remaining line of the same type takes over.
    const auto second = lineAt(timeOf(12.2), &named);
    spectrum->setLines({reference, second});
    // The range takes in 12 but not 12.2, so the second line is left to become the reference.
    EXPECT_EQ(spectrum->removeLines({11.5, 12.1}), 1);
    EXPECT_EQ(spectrum->referenceLineUUID(), second->id());
    // The shift now puts the second line at 12 u.
    EXPECT_EQ(spectrum->removeLines({11.5, 12.5}), 1);
    EXPECT_FALSE(spectrum->referenceLineUUID());
}

TEST(SpectrumLineList, AReferenceLineThatStaysKeepsItsPlaceBeforeLinesOfTheSameFormula) {
    // An earlier line of the same formula, or an earlier unassigned line, does
    // not take over from a reference line that was not removed.
    const Chemistry::LineType carbon = registeredLineType(12.0, "C");
    // Lines with a null type have no formula to tell them apart, so a search by formula alone
    // could settle on the earlier one.
    for (const Chemistry::LineType* type : {&carbon, static_cast<const Chemistry::LineType*>(nullptr)}) {
        const auto spectrum = calibrated();
        const auto earlier = lineAt(timeOf(11.9), type), reference = lineAt(timeOf(12), type);
        spectrum->setLines({earlier, reference, lineAt(timeOf(30))});
        spectrum->setReferenceLineUUID(reference->id());
        EXPECT_EQ(spectrum->removeLines({25, 35}), 1) << (type ? "typed" : "unassigned");
        EXPECT_EQ(spectrum->referenceLineUUID(), reference->id()) << (type ? "typed" : "unassigned");
        // Had the typed line at 11.9 taken over, the shift would have moved to about -1.4e-8.
        EXPECT_EQ(spectrum->shiftParameter(), shift) << (type ? "typed" : "unassigned");
    }
}

TEST(SpectrumLineList, OneLinePerNominalMass) {
    struct Case {
        std::vector<double> masses;
        std::vector<double> kept;
    };
    // Of the lines that share a whole-number mass, the nearest to it stays: 11.9 beats 12.2. At
    // equal distance the first in the list wins, so 11.75 and 12.25 swap roles with their order.
    // In the fourth case 12.5 goes whichever way it rounds, as 13.2 is nearer to 13 and 12.4
    // nearer to 12.
    const Case cases[] = {
        {{11.9, 12.2, 24.0}, {11.9, 24.0}},
        {{11.75, 12.25}, {11.75}},
        {{12.25, 11.75}, {12.25}},
        {{12.5, 13.2, 12.4}, {13.2, 12.4}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const auto spectrum = calibrated();
        DovArerevid::LineList lines;
        for (double m : c.masses)
            lines.push_back(lineAt(timeOf(m)));
        spectrum->setLines(lines);
        LineSignals signals(*spectrum);
        spectrum->removeDuplicateLines();
        std::vector<double> kept;
        for (const auto& line : spectrum->lineList())
            kept.push_back(std::round(line->mass(spectrum.get()) * 100) / 100);
        // The kept masses were rounded to two decimals above, because a mass computed back from a
        // time is not exact.
        EXPECT_EQ(kept, c.kept) << c.masses.size();
        EXPECT_EQ(signals.count, int(c.masses.size() - c.kept.size()));
    }
    // Without a mass scale no line has a nominal mass, also none at or before the shift: all stay.
    const auto unscaled = Spectrum::make();
    unscaled->setShiftParameter(2e-6);
    // The two lines at 1e-6 have identical times, and even they are not duplicates without a mass.
    unscaled->setLines({lineAt(1e-6), lineAt(1e-6), lineAt(1.5e-6), lineAt(2e-6), lineAt(3e-6)});
    unscaled->removeDuplicateLines();
    EXPECT_EQ(unscaled->lineList().size(), 5u);
}

TEST(SpectrumLineList, GroupingAndUngrouping) {
    const auto spectrum = calibrated();
    const auto a = lineAt(timeOf(12)), b = lineAt(timeOf(13)), c = lineAt(timeOf(14));
    spectrum->setLines({a, b, c});
    // A single line is enough to form a cluster.
    spectrum->group({a});
    ASSERT_TRUE(a->shapeCluster());
    EXPECT_EQ(a->shapeCluster()->linesUUID(), (std::vector<Support::UUID>{a->id()}));

    // One line clustered already: nothing changes.
    spectrum->group({b, a});
    EXPECT_FALSE(b->shapeCluster());

    // The line has to leave its cluster first, since a group with an already clustered line is
    // refused as a whole.
    spectrum->ungroup({a});
    EXPECT_FALSE(a->shapeCluster());
    spectrum->group({a, b, c});
    ASSERT_TRUE(a->shapeCluster());
    EXPECT_EQ(a->shapeCluster()->linesUUID(), (std::vector<Support::UUID>{a->id(), b->id(), c->id()}));
    EXPECT_EQ(b->shapeCluster(), a->shapeCluster());
    // Only the lines after the first are checked: their time of flight must be fixed, where the
    // shape has that parameter.
    for (const auto& line : {b, c})
        if (const auto info = line->lineShape()->timeOfFlightInfo()) EXPECT_TRUE(info->fixed());
    // The second line does not belong to the spectrum and must not disturb the ungrouping of the
    // first.
    spectrum->ungroup({b, lineAt(1e-6)});
    EXPECT_FALSE(b->shapeCluster());
}

TEST(SpectrumLineList, IgnoreForStretchAndClusterSequences) {
    const auto carbon = registeredLineType(12.0, "C");
    const auto spectrum = calibrated();
    const auto line = lineAt(timeOf(12), &carbon);
    spectrum->setLines({lineAt(timeOf(5)), line});
    EXPECT_TRUE(spectrum->ignoreForStretch(carbon));
    EXPECT_TRUE(line->isIgnored);
    // True is returned only when a line becomes ignored. The second call finds it ignored already,
    // and the third finds no line of that type.
    EXPECT_FALSE(spectrum->ignoreForStretch(carbon));
    EXPECT_FALSE(spectrum->ignoreForStretch(registeredLineType(14.0, "N")));

    Chemistry::ClusterType water, other;
    water.uuid = Support::UUID();
    water.name = "water";
    other.uuid = Support::UUID();
    other.name = "other";
    Chemistry::ClusterType::addToCache(water);
    Chemistry::ClusterType::addToCache(other);
    DovArerevid::LineList lines;
    for (const auto& [type, length] :
         std::vector<std::pair<Chemistry::ClusterType, int64_t>>{{water, 2}, {water, 4}, {other, 7}, {water, 3}}) {
        Chemistry::LineType ion = registeredLineType(18.0 * double(length), "H2O");
        ion.clusterIon = Chemistry::ClusterIon{Support::UUID(), length, type.uuid};
        ion.save();
        lines.push_back(lineAt(timeOf(18.0 * double(length)), &ion));
    }
    spectrum->setLines(lines);
    EXPECT_EQ(spectrum->getClusterSequenceLength(water), 4);
    Chemistry::ClusterType unknown;
    unknown.name = "unknown";
    EXPECT_EQ(spectrum->getClusterSequenceLength(unknown), 0);
    EXPECT_EQ(Spectrum::make()->getClusterSequenceLength(water), 0);
}

TEST(SpectrumLineList, CentringWithoutLinesChangesNothing) {
    const auto spectrum = calibrated();
    // With no line to anchor it, the stored shift must survive the centring.
    spectrum->storeShiftParameter(3e-7);
    spectrum->centerLines(NumericalMethods::NoiseFilter::none, 0);
    EXPECT_EQ(spectrum->shiftParameter(), 3e-7);
}

TEST(SpectrumLineList, CentringMovesLinesToTheirPeaksAndAnchorsTheShift) {
    const auto carbon = registeredLineType(12.0, "C");
    const auto spectrum = calibrated();
    // A peak at 3.5 µs (samples 10 ns apart), the reference line placed 30 ns off it.
    std::vector<float> amplitudes(600);
    for (size_t i = 0; i < amplitudes.size(); ++i)
        amplitudes[i] = float(std::exp(-std::pow((double(i) * 1e-8 - 3.5e-6) / 2e-8, 2)));
    spectrum->waveform()->setRawAmplitudes(amplitudes);
    // The start and step must match those used to compute the samples, or the peak would not lie
    // at 3.5e-6.
    spectrum->waveform()->setT0({0.0});
    spectrum->waveform()->setDt({1e-8});
    spectrum->background()->setModel(NumericalMethods::Background::BackgroundModel::none);
    const auto line = lineAt(3.53e-6, &carbon);
    spectrum->setLines({line});
    spectrum->setReferenceLineUUID(line->id());
    spectrum->centerLines(NumericalMethods::NoiseFilter::none, 0);
    // Within 1 ns, a tenth of the sample spacing, although the line started 30 ns away.
    EXPECT_NEAR(line->timeAtPeak(), 3.5e-6, 1e-9);
    // The shift is recomputed from the moved line so that it lies at mass 12: 3.5e-6 - 3.464e-6,
    // about 3.6e-8.
    EXPECT_DOUBLE_EQ(spectrum->shiftParameter(), line->timeAtPeak() - stretch * std::sqrt(12.0));
}
