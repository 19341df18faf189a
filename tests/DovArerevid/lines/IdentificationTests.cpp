/*
 * Checks how the lines of a time-of-flight spectrum get a chemical type from their mass, a quality
 * from their distance to that type's mass, and heights and noise ratios from their amplitudes. A
 * line's time becomes a mass as ((time - shift) / stretch) squared, so with shift 0 and stretch
 * 1e-6 a line at 4e-6 lies at 16 u. Some tests pin single values; others compare the prepared
 * look-up and the whole pass with slower answers taken directly from catalog and template. Types
 * are resolved by id through a registry that outlives a single test, so saving a type changes what
 * later look-ups return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "TestLog/LogCapture.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/LineTypeCandidates.hpp"
#include "DovArerevid/lines/MassSpectrum+Lines.hpp"
#include "DovArerevid/lines/MassSpectrum+Template.hpp"
#include "DovArerevid/lines/SpectrumTemplate+Spectrum.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "LineSupport.hpp"
#include "Waveforms/waveform/ArtefactDefinition.hpp"

using namespace DovArerevid;
using Testing::lineAt;
using Testing::registeredLineType;

namespace {

// Each entry is a level and the largest mass error in u that still earns it. A level n stands for
// the quality with value n + 1, so 0.04 u off gives excellent, while an error above 0.5 u matches
// no level at all.
const Line::QualityThresholds thresholds{{4, 0.05f}, {3, 0.1f}, {2, 0.2f}, {1, 0.3f}, {0, 0.5f}};

// The caller owns the template and passes on raw pointers from get(), so the returned pointer has
// to be held for as long as those are used.
std::unique_ptr<Chemistry::SpectrumTemplate> templateOf(const std::vector<Chemistry::TemplateType>& items) {
    auto spectrumTemplate = std::make_unique<Chemistry::SpectrumTemplate>();
    spectrumTemplate->setCatalogItems(items);
    return spectrumTemplate;
}

// With no control parameter the probability does not depend on the spectrum: the look-up returns
// the number given here, or no number if that is what was given.
Chemistry::TemplateType templateType(const Chemistry::LineType& type, double probability) {
    Chemistry::TemplateType item(type);
    item.detectionProbability = probability;
    item.controlParameter = Chemistry::ControlParameter::none;
    return item;
}

// The pass over a spectrum's lines written out step by step, with the
// template's and the catalog's own look-ups and the grading rule, for
// comparison with the pass that prepares its windows once.
std::optional<Support::UUID> resolvedType(const Line& line) {
    // An id the registry cannot resolve counts as no type at all, the same as a line without an
    // id.
    if (!line.lineTypeUUID || !Chemistry::LineType::lineType(*line.lineTypeUUID)) return std::nullopt;
    return line.lineTypeUUID;
}

// Squares the scaled flight time after the shift; times at or before the shift give 0, since
// squaring a negative difference would yield a plausible but false mass. With shift and stretch
// both 1e-6, a time of 3e-6 gives 4 u and 0.5e-6 gives 0.
double massAt(double time, const MassSpectrum& spectrum) {
    const double d = time - spectrum.shiftParameter();
    return d <= 0 ? 0 : (d / spectrum.stretchParameter()) * (d / spectrum.stretchParameter());
}

void gradeStepByStep(Line& line, const MassSpectrum& spectrum, const Line::QualityThresholds& levels) {
    const auto type = line.lineTypeUUID ? Chemistry::LineType::lineType(*line.lineTypeUUID) : std::nullopt;
    // A missing or unresolvable type is graded fail whatever the levels are, even when none are
    // given.
    if (!type) {
        line.setQuality(Quality::fail);
        return;
    }
    // Narrowed to float so that the error is compared in the precision of the thresholds.
    const float dm = float(std::fabs(massAt(line.timeAtPeak(), spectrum) - type->mass));
    // Searches from the strictest level down and stops at the first that admits the error, bounds
    // included. When none matches the line keeps the quality it had, which several tests below
    // rely on.
    for (int level = 4; level >= 0; --level)
        if (const auto found = levels.find(level); found != levels.end() && found->second >= dm) {
            line.setQuality(static_cast<Quality>(level + 1));
            return;
        }
}

// Template and library may each be null. The order matters: the template is asked first, and the
// library only when the template has no answer.
void updateMassLinesStepByStep(MassSpectrum& spectrum, const Line::QualityThresholds& levels,
                               const Chemistry::LineTypeLibrary* library,
                               const Chemistry::SpectrumTemplate* spectrumTemplate) {
    for (const auto& line : spectrum.lines()) {
        // Only lines that carry no id and are neither locked nor ignored are identified. An id
        // that does not resolve still counts as carrying one, so such a line is not given a new
        // type.
        if (!line->lineTypeUUID && !line->isLocked && !line->isIgnored) {
            // The comparison includes equality: a line exactly at the shift has mass 0 and can
            // still fall into a window that reaches down to 0.
            if (spectrum.shiftParameter() <= line->timeAtPeak()) {
                const double m = massAt(line->timeAtPeak(), spectrum);
                std::optional<Chemistry::LineType> candidate;
                if (spectrumTemplate) candidate = lineType(*spectrumTemplate, m, line->ionType(), false, &spectrum);
                if (!candidate && library) candidate = library->lineType(m, line->ionType(), false);
                const auto uuid = candidate ? std::optional(candidate->uuid) : std::nullopt;
                if (uuid != resolvedType(*line)) {
                    // A line whose type changes may no longer serve as the reference, so the
                    // spectrum lets go of it before the new id is set. Other lines' changes leave
                    // the reference alone.
                    if (const auto reference = spectrum.referenceLine(); reference && reference->id() == line->id())
                        spectrum.setReferenceLine(nullptr);
                    line->lineTypeUUID = uuid;
                    gradeStepByStep(*line, spectrum, levels);
                }
            } else if (resolvedType(*line)) {
                line->lineTypeUUID.reset();
            }
        }
        // Grading is outside the condition above, so locked, ignored and already identified lines
        // are graded too, and a line left without a type ends as fail.
        gradeStepByStep(*line, spectrum, levels);
    }
}

} // namespace

TEST(LineGrading, ThresholdsFromTheTopLevelDown) {
    const auto type = registeredLineType(23);
    const double stretch = 1e-6;
    struct Case {
        double mass;
        Line::QualityThresholds thresholds;
        Quality before, after;
    } const cases[] = {
        {23.05, {{2, 0.1f}}, Quality::notApplicable, Quality::good},
        {23.2, {{2, 0.1f}}, Quality::veryGood, Quality::veryGood},
        {23.0, {}, Quality::fair, Quality::fair},
        {23.04, thresholds, Quality::fail, Quality::excellent},
        {23.45, thresholds, Quality::good, Quality::fail},
    };
    for (const auto& c : cases) {
        // The time is computed back from the wanted mass with the same shift and stretch that the
        // grading uses, so the error is the case's mass minus 23.
        auto line = lineAt(TimeOfFlight::time(c.mass, 0, stretch), &type);
        line->setQuality(c.before);
        line->assessQuality(0.0, stretch, c.thresholds);
        EXPECT_EQ(line->quality(), c.after) << c.mass;
    }
    auto unknown = lineAt(1e-6);
    // The line now holds an id that resolves to no type: it reports having one, yet the look-up is
    // empty, the formula is a placeholder and the mass is 0. Grading must then give fail even
    // without thresholds.
    unknown->lineTypeUUID = Support::UUID();
    EXPECT_TRUE(unknown->hasLineType());
    EXPECT_FALSE(unknown->lineType());
    EXPECT_EQ(unknown->lineTypeFormula(), "???");
    EXPECT_EQ(unknown->lineTypeMass(), 0);
    unknown->assessQuality(0.0, stretch, {});
    EXPECT_EQ(unknown->quality(), Quality::fail);
}

TEST(LineBehaviour, SaturationAndTexts) {
    auto line = lineAt(1e-6);
    // The cases fit a rule that adds amplitude and baseline and compares the sum with the limit,
    // which itself counts as saturated: 0.5 + 0.5 reaches 1.0, while 0.5 + 0.25 and 0.99 + 0 stay
    // below.
    const struct {
        float amplitude, baseline;
        bool saturated;
    } cases[] = {{0.5f, 0.25f, false}, {0.5f, 0.5f, true}, {0.99f, 0, false}};
    for (const auto& c : cases) {
        line->setAmplitudeValue(c.amplitude);
        line->setBaseline(c.baseline);
        line->updateSaturation(1.0);
        EXPECT_EQ(line->saturated(), c.saturated) << c.amplitude << " " << c.baseline;
    }
    line->setQuality(Quality::good);
    EXPECT_EQ(line->description(), "time: 1.0\u00b5s ??? quality: Good");
    // The arguments are shift and stretch. A line at 1e-6 lies before the shift of 2e-6, so it has
    // no mass to show and the text equals the one without calibration.
    EXPECT_EQ(line->description(2e-6, 1e-6), line->description());
    EXPECT_EQ(line->mass(2e-6, 1e-6), 0);
    const auto type = registeredLineType(4, 0.5, "He");
    auto typed = lineAt(3, &type);
    // Time 3 with shift and stretch 1 gives (2 / 1) squared, that is 4 u, the type's own mass. The
    // time is printed in microseconds, hence 3000000.0.
    EXPECT_EQ(typed->description(1, 1),
              "time: 3000000.0\u00b5s mass: 4.0amu He id: " + type.uuid.uuidString() + " quality: N/A");
    typed->setLineTypeContainer(type);
    // Clearing the value removes the id but leaves the separately stored container in place.
    typed->setLineTypeValue(std::nullopt);
    EXPECT_FALSE(typed->lineTypeUUID);
    EXPECT_TRUE(typed->lineTypeContainer());
}

TEST(LineTypeAssignment, ReferenceLineAndIndex) {
    const auto a = registeredLineType(10), b = registeredLineType(20);
    Testing::TestSpectrum spectrum(0, 1e-6);
    auto line = lineAt(std::sqrt(10) * 1e-6, &a);
    auto other = lineAt(5e-6);
    spectrum.setLines({line, other});
    spectrum.setReferenceLine(line);
    line->setQuality(Quality::veryGood);
    // Assigning the type the line already has changes nothing: it stays the reference, and the
    // quality stays veryGood although an error of 0 u would be graded excellent.
    line->setLineType(a, &spectrum, thresholds);
    EXPECT_EQ(spectrum.referenceLine(), line);
    EXPECT_EQ(line->quality(), Quality::veryGood);
    // Without a spectrum the assignment has no effect, so the old type remains.
    line->setLineType(b, nullptr, thresholds);
    EXPECT_EQ(line->lineTypeUUID, a.uuid);
    // A real change of type takes the reference away from the line.
    line->setLineType(b, &spectrum, thresholds);
    EXPECT_EQ(spectrum.referenceLine(), nullptr);
    EXPECT_EQ(line->lineTypeUUID, b.uuid);
    EXPECT_EQ(line->quality(), Quality::veryGood); // 10 u off: no level matches, the grade stays

    Chemistry::LineTypeLibrary library;
    const auto three = registeredLineType(3), one = registeredLineType(1), two = registeredLineType(2);
    // The items are handed over out of order on purpose. The index of 2 u is then 1, its place by
    // mass between 1 u and 3 u, not its place 2 in this list. A line without a type gets 3, the
    // number of items, which is one past the last valid index.
    library.setCatalogItems({three, one, two});
    auto identified = lineAt(1e-6, &two);
    EXPECT_EQ(identified->lineTypeIndex(&library, std::nullopt), 1);
    EXPECT_EQ(lineAt(1e-6)->lineTypeIndex(&library, std::nullopt), 3);
    EXPECT_TRUE(identified->lineTypeBelongs(&library));
    EXPECT_FALSE(identified->lineTypeBelongs(nullptr));
}

TEST(TemplateValues, ProbabilitiesStretchValidityAndCandidates) {
    const auto type = registeredLineType(40, 0.5);
    const auto other = registeredLineType(40.2, 0.5);
    // The first type appears twice, with 0.4 and 0.9. The probability asked for a line is that of
    // the first matching entry, 0.4, whereas the look-up by mass lets the entry with 0.9 compete
    // too.
    auto spectrumTemplate = templateOf({templateType(type, 0.4), templateType(type, 0.9), templateType(other, 0.4)});
    Testing::TestSpectrum spectrum(0, 1e-6);
    auto line = lineAt(TimeOfFlight::time(40, 0, 1e-6), &type);
    line->setS2n(3);
    EXPECT_EQ(probability(*spectrumTemplate, line.get(), &spectrum), 0.4);
    const auto artefact =
        std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "a", line->timeAtPeak(), 1e-4, 0.0f);
    // Signal-to-noise 3 and probability 0.4 meet their minimum values exactly and pass, so both
    // limits are inclusive. The calls below change one condition at a time: an artefact at the
    // line's time, a higher minimum ratio, a ratio that is no number, and a line without a type,
    // which fails even with both limits at 0.
    EXPECT_TRUE(isValidForStretch(*spectrumTemplate, *line, &spectrum, {}, false, 3, 0.4));
    EXPECT_FALSE(isValidForStretch(*spectrumTemplate, *line, &spectrum, {artefact}, false, 3, 0.4));
    EXPECT_FALSE(isValidForStretch(*spectrumTemplate, *line, &spectrum, {}, false, 3.5, 0.4));
    auto noRatio = lineAt(line->timeAtPeak(), &type);
    noRatio->setS2n(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(isValidForStretch(*spectrumTemplate, *noRatio, &spectrum, {}, false, 3, 0.4));
    EXPECT_FALSE(isValidForStretch(*spectrumTemplate, *lineAt(1e-6), &spectrum, {}, false, 0, 0));
    // At 40.1 u both types' windows hold the mass: the later more probable one wins, equals keep the earlier.
    EXPECT_EQ(lineType(*spectrumTemplate, 40.1, Support::IonType::cation, false, &spectrum)->uuid, type.uuid);
    // The windows are [39.5, 40.5] and [39.7, 40.7], so only the second still holds 40.7, at its
    // very bound.
    EXPECT_EQ(lineType(*spectrumTemplate, 40.7, Support::IonType::cation, false, &spectrum)->uuid, other.uuid);
    EXPECT_FALSE(lineType(*spectrumTemplate, 40.1, Support::IonType::anion, false, &spectrum));

    // The prepared candidates answer as the template and the catalog do.
    Chemistry::LineTypeLibrary library;
    std::vector<Chemistry::LineType> items;
    // The masses are 0.37 u apart and the half widths at least 0.2 u, so neighbouring windows
    // overlap and the weights, which run through 0 to 4, have to decide between them.
    for (int i = 0; i < 60; ++i) {
        auto t = registeredLineType(1 + i * 0.37, 0.2 + 0.01 * (i % 7));
        t.weight = double((i * 7) % 5);
        items.push_back(t);
    }
    library.setCatalogItems(items);
    const LineTypeCandidates candidates(spectrumTemplate.get(), &spectrum, &library);
    // The sweep starts below the first window and ends beyond the last one near 23 u. The
    // template's windows lie around 40 u, so here it has no answer and the library's is expected
    // through the fall-back.
    for (double m = 0; m < 26; m += 0.0173) {
        const auto expected = lineType(*spectrumTemplate, m, Support::IonType::cation, false, &spectrum);
        const auto fromLibrary = library.lineType(m, Support::IonType::cation, false);
        const auto got = candidates.candidate(m, Support::IonType::cation);
        const auto want = expected ? expected : fromLibrary;
        ASSERT_EQ(got.has_value(), want.has_value()) << m;
        if (got) {
            EXPECT_EQ(got->uuid, want->uuid) << m;
        }
    }
}

// The prepared windows are searched through buckets of equal mass: however
// unevenly the windows lie, the candidate is the catalog's own answer, also
// at the windows' very bounds, between buckets and outside every window.
TEST(TemplateValues, CandidatesAnswerAsTheCatalogForUnevenWindows) {
    // Builds a type with explicit bounds around its mass. The type is not saved, so the comparison
    // rests on the catalog's items alone and leaves the registry untouched.
    const auto typeAt = [](double mass, double below, double above, double weight, Support::IonType ionType) {
        Chemistry::LineType t;
        t.mass = mass;
        t.massRange = {mass - below, mass, mass + above};
        t.weight = weight;
        t.ionType = ionType;
        return t;
    };
    const auto cation = Support::IonType::cation, anion = Support::IonType::anion;
    std::vector<std::vector<Chemistry::LineType>> catalogs;
    {
        std::vector<Chemistry::LineType> clustered; // many windows in one bucket, far outliers
        for (int i = 0; i < 40; ++i)
            clustered.push_back(typeAt(10 + 1e-3 * (i % 5), 0.2, 0.2, double(i % 3), i % 4 ? cation : anion));
        clustered.push_back(typeAt(10.5, 0.1, 0.1, 0, cation));
        clustered.push_back(typeAt(300, 0.5, 0.5, 1, cation));
        clustered.push_back(typeAt(1000, 2, 0.5, 1, anion));
        catalogs.push_back(clustered);
    }
    {
        std::vector<Chemistry::LineType> spread; // masses over seven decades, widths from 1e-4 u to 10 u
        for (int i = 0; i < 60; ++i)
            spread.push_back(typeAt(1e-3 * std::pow(10.0, i / 8.5), 1e-4 * std::pow(10.0, (i * 7) % 6),
                                    1e-4 * std::pow(10.0, (i * 5) % 6), double(i % 2), i % 3 ? cation : anion));
        catalogs.push_back(spread);
    }
    {
        std::vector<Chemistry::LineType> even; // about one window a bucket, neighbours overlapping
        for (int i = 0; i < 40; ++i)
            even.push_back(typeAt(1 + 0.7 * i, 0.3 + 0.1 * (i % 4), 0.3, double(i % 3), i % 5 ? cation : anion));
        catalogs.push_back(even);
    }
    // A single window is the smallest catalog tested: there are no neighbours to derive a spacing
    // from.
    catalogs.push_back({typeAt(23, 0.5, 0.5, 1, cation)});
    // All three windows start at 4 and end at 6, 8 and 7. Between 6 and 7 two windows of equal
    // weight hold the mass, so the way ties are settled must agree with the catalog's.
    catalogs.push_back({typeAt(5, 1, 1, 0, cation), typeAt(5, 1, 3, 1, cation), typeAt(5, 1, 2, 1, cation)});
    {
        // At mass 0 this type competes with the window [-0.1, 0.5] and has the greater weight, 2
        // against 1.
        auto noWindow = typeAt(7, 0.5, 0.5, 2, cation);
        noWindow.massRange = {7}; // holds only the mass 0
        catalogs.push_back({typeAt(0.2, 0.3, 0.3, 1, cation), noWindow, typeAt(8, 0.5, 0.5, 1, cation)});
    }
    {
        // This window runs from minus infinity to 50.5 and so encloses [19.5, 20.5] with a smaller
        // weight. The distance between the lowest and highest bound is infinite in this catalog,
        // and no bucket size may be spoiled by it.
        auto unbounded = typeAt(50, 0, 0.5, 0, cation);
        unbounded.massRange[0] = -std::numeric_limits<double>::infinity();
        catalogs.push_back({typeAt(20, 0.5, 0.5, 1, cation), unbounded, typeAt(60, 0.5, 0.5, 1, cation)});
    }
    for (size_t c = 0; c < catalogs.size(); ++c) {
        // Masses below, at the edge of and far beyond the catalogs, infinity included, must not
        // lead to a bucket outside the table.
        std::vector<double> masses{-1, 0, std::numeric_limits<double>::infinity(), 1e9};
        // Takes each bound and the next representable number on either side, where an off-by-one
        // bucket or a strict instead of an inclusive comparison would show.
        for (const auto& t : catalogs[c])
            for (const double bound : t.massRange)
                for (const double m : {bound, std::nextafter(bound, -1e300), std::nextafter(bound, 1e300)})
                    masses.push_back(m);
        // Steps finely up to 30 u, where the windows are dense, and coarsely above, where the
        // bounds collected before already cover the few that remain.
        for (double m = 0; m < 1100; m += m < 30 ? 0.0517 : 3.1)
            masses.push_back(m);
        Chemistry::LineTypeLibrary library;
        library.setCatalogItems(catalogs[c]);
        // With no template and no spectrum the candidates are prepared from the library alone.
        const LineTypeCandidates candidates(nullptr, nullptr, &library);
        for (const double m : masses)
            for (const auto ionType : {cation, anion}) {
                const auto want = library.lineType(m, ionType, false);
                const auto got = candidates.candidate(m, ionType);
                ASSERT_EQ(got.has_value(), want.has_value()) << "catalog " << c << " mass " << m;
                if (got) {
                    ASSERT_EQ(got->uuid, want->uuid) << "catalog " << c << " mass " << m;
                }
            }
    }
}

// A weight or probability that is no number is neither above nor below
// another: the catalog's walk in its own order keeps whichever came first, and
// the prepared windows (walked by lower bound) must give the same answer.
TEST(TemplateValues, CandidatesAnswerAsTheCatalogWhenRanksAreNoNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The wide window [9, 11] begins before the narrow one [9.5, 10.5], so a walk by lower bound
    // meets them in that order, whichever comes first in the list.
    const auto wide = registeredLineType(10, 1), narrow = registeredLineType(10, 0.5), third = registeredLineType(10.2);
    struct Case {
        const char* name;
        std::vector<std::pair<Chemistry::LineType, double>> items; // in catalog order, with weight
    };
    // In the first case the listed order meets narrow at 10 u first, and since 1 is not greater
    // than no number, narrow stays. Starting with the lowest bound would meet wide first and keep
    // it, so the prepared windows need to remember the original order.
    const Case cases[] = {
        {"no number first", {{narrow, nan}, {wide, 1}}},
        {"no number between", {{wide, 1}, {narrow, nan}, {third, 2}}},
        {"no number last", {{narrow, 2}, {wide, nan}}},
    };
    for (const auto& c : cases) {
        std::vector<Chemistry::LineType> types;
        std::vector<Chemistry::TemplateType> items;
        // The pair is copied, so setting the weight does not alter the case. The same number
        // serves as weight in the catalog and as probability in the template, which puts both
        // look-ups to the same test.
        for (auto [type, weight] : c.items) {
            type.weight = weight;
            types.push_back(type);
            items.push_back(templateType(type, weight));
        }
        Chemistry::LineTypeLibrary library;
        library.setCatalogItems(types);
        const auto spectrumTemplate = templateOf(items);
        Testing::TestSpectrum spectrum(0, 1e-6);
        const LineTypeCandidates fromLibrary(nullptr, &spectrum, &library);
        const LineTypeCandidates fromTemplate(spectrumTemplate.get(), &spectrum, nullptr);
        // The outer masses 9.2 and 10.8 lie outside the narrow window but inside the wide one; the
        // middle ones lie in both.
        for (const double m : {9.2, 9.7, 10.0, 10.3, 10.8}) {
            const auto want = library.lineType(m, Support::IonType::cation, false);
            const auto got = fromLibrary.candidate(m, Support::IonType::cation);
            ASSERT_EQ(got.has_value(), want.has_value()) << c.name << " " << m;
            if (want) EXPECT_EQ(got->uuid, want->uuid) << c.name << " catalog " << m;
            const auto wantTemplate = lineType(*spectrumTemplate, m, Support::IonType::cation, false, &spectrum);
            const auto gotTemplate = fromTemplate.candidate(m, Support::IonType::cation);
            ASSERT_EQ(gotTemplate.has_value(), wantTemplate.has_value()) << c.name << " " << m;
            if (wantTemplate) EXPECT_EQ(gotTemplate->uuid, wantTemplate->uuid) << c.name << " template " << m;
        }
    }
    // A Fermi curve whose two thresholds are equal gives no number at that
    // value, so the probability depends on the spectrum's control value.
    auto stepped = templateType(narrow, 0.5);
    stepped.controlParameter = Chemistry::ControlParameter::speed;
    stepped.thresholdModel = Chemistry::ThresholdModel::fermi;
    stepped.controlParameterThresholds = {5, 5};
    const auto spectrumTemplate = templateOf({stepped, templateType(wide, 1)});
    Testing::TestSpectrum spectrum(0, 1e-6);
    // The control value sits exactly on the doubled threshold. Narrow is listed first, and a
    // probability below 1 would lose to wide's 1, but one that is no number cannot be beaten and
    // narrow stays.
    spectrum.controlValues[Chemistry::ControlParameter::speed] = 5;
    const LineTypeCandidates candidates(spectrumTemplate.get(), &spectrum, nullptr);
    EXPECT_EQ(lineType(*spectrumTemplate, 10, Support::IonType::cation, false, &spectrum)->uuid, narrow.uuid);
    EXPECT_EQ(candidates.candidate(10, Support::IonType::cation)->uuid, narrow.uuid);
}

TEST(MassLines, UpdateHonoursProtections) {
    const auto sodium = registeredLineType(23), potassium = registeredLineType(39);
    Chemistry::LineTypeLibrary library;
    library.setCatalogItems({sodium, potassium});
    const double stretch = 1e-6;
    // The three lines cover the three outcomes: free is 0.05 u from sodium and may be identified,
    // locked sits exactly on potassium but may not be, and kept already has a type.
    auto free = lineAt(TimeOfFlight::time(23.05, 0, stretch));
    auto locked = lineAt(TimeOfFlight::time(39, 0, stretch));
    locked->isLocked = true;
    auto kept = lineAt(TimeOfFlight::time(30, 0, stretch), &sodium);
    Testing::TestSpectrum spectrum(0, stretch);
    spectrum.setLines({free, kept, locked});

    // While assigned types are protected the call returns without identifying anything and without
    // a log entry, so the first entry read further down comes from the second call.
    spectrum.protectAssigned = true;
    const TestLog::LogCapture log("com.tarvik.DovArerevidInfo", spdlog::level::info);
    updateMassLines(spectrum, true, thresholds, &library, nullptr);
    EXPECT_FALSE(free->lineTypeUUID);
    EXPECT_TRUE(log.lines().empty());

    spectrum.protectAssigned = false;
    updateMassLines(spectrum, true, thresholds, &library, nullptr);
    EXPECT_EQ(free->lineTypeUUID, sodium.uuid);
    EXPECT_EQ(free->quality(), Quality::excellent);
    EXPECT_FALSE(locked->lineTypeUUID);
    EXPECT_EQ(kept->lineTypeUUID, sodium.uuid); // kept although 7 u away
    // An error of 7 u fits no level, so the grading leaves the initial quality in place.
    EXPECT_EQ(kept->quality(), Quality::notApplicable);
    EXPECT_EQ(log.lines().front(), "Update Mass Lines");

    // The complete pass: heights against the strongest line, ratios to the noise.
    free->setAmplitudeValue(0.5f);
    kept->setAmplitudeValue(2);
    locked->setAmplitudeValue(1);
    spectrum.setRmsNoise(0.25);
    // The largest amplitude is 2, so kept gets height 2 / 2 = 1 and free gets 0.5 / 2 = 0.25. The
    // ratio of free is 0.5 / 0.25 = 2.
    identifyLines(spectrum, std::nullopt, &library, nullptr, thresholds, {}, false, 0, 0);
    EXPECT_EQ(kept->height(), 1);
    EXPECT_EQ(free->height(), 0.25f);
    EXPECT_EQ(free->s2n(), 2);
}

// Random catalogs and templates (windows that overlap, weights and
// probabilities that are no number, types the cache does not know, windows
// of one value) and random lines (before the shift, identified, locked,
// ignored, of either ion type, one of them the reference line): the pass
// leaves every line as the steps taken one by one do.
TEST(MassLines, PassAnswersAsItsStepsTakenOneByOne) {
    // The fixed seed repeats the same draws on each run. All values come from this one generator,
    // so an added or moved draw changes everything drawn after it.
    std::mt19937_64 random(99);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // True in about one of the given number of calls.
    const auto chance = [&](int in) { return random() % unsigned(in) == 0; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 60; ++round) {
        std::vector<Chemistry::LineType> types;
        const int typeCount = 5 + int(random() % 40);
        for (int i = 0; i < typeCount; ++i) {
            Chemistry::LineType t;
            t.mass = uniform(0, 60);
            t.massRange = {t.mass - uniform(0, 0.8), t.mass, t.mass + uniform(0, 0.8)};
            if (chance(15)) t.massRange = {t.mass};
            t.weight = chance(5) ? nan : double(random() % 4);
            t.ionType = chance(4) ? Support::IonType::anion : Support::IonType::cation;
            // About one type in six stays unknown to the registry. It can still be found by mass
            // in the catalog, but a line that carries its id is graded fail.
            if (!chance(6)) t.save();
            types.push_back(t);
        }
        Chemistry::LineTypeLibrary library;
        library.setCatalogItems(types);
        std::vector<Chemistry::TemplateType> items;
        for (int i = 0; i < typeCount / 2; ++i) {
            // Types are drawn with repetition, so a template may list the same type several times
            // with different margins and probabilities.
            Chemistry::TemplateType item(types[random() % types.size()]);
            item.massMargin = uniform(0, 0.7);
            item.detectionProbability = chance(6) ? nan : double(random() % 5) * 0.2;
            item.controlParameter = chance(3) ? Chemistry::ControlParameter::speed : Chemistry::ControlParameter::none;
            item.thresholdModel = Chemistry::ThresholdModel::fermi;
            // The control value is set to 5 below: between 2 and 8 the Fermi curve gives a number,
            // with both thresholds at 5 it gives none. This matters only for items controlled by
            // speed.
            item.controlParameterThresholds = chance(2) ? std::vector<double>{2, 8} : std::vector<double>{5, 5};
            items.push_back(item);
        }
        const auto spectrumTemplate = templateOf(items);
        // Either source may be missing, and in some rounds both are, in which case no line can
        // gain a type.
        const auto* usedTemplate = chance(3) ? nullptr : spectrumTemplate.get();
        const auto* usedLibrary = chance(4) ? nullptr : &library;

        const double shift = uniform(-1e-7, 1e-6), stretch = uniform(0.9e-6, 1.2e-6);
        // Two spectra with the same calibration and control value hold equal but separate lines,
        // so that neither way of working sees the other's changes.
        Testing::TestSpectrum pass(shift, stretch), steps(shift, stretch);
        pass.controlValues[Chemistry::ControlParameter::speed] = 5;
        steps.controlValues[Chemistry::ControlParameter::speed] = 5;
        const int lineCount = 1 + int(random() % 30);
        std::vector<double> times;
        // Masses up to 62 u reach past the last window. Moving some times back by up to 1e-7 puts
        // lines of very small mass before the shift.
        for (int i = 0; i < lineCount; ++i)
            times.push_back(TimeOfFlight::time(uniform(0, 62), shift, stretch) - (chance(8) ? uniform(0, 1e-7) : 0));
        // Sorted first, because the lines are built in this order and stay paired by index.
        std::sort(times.begin(), times.end());
        LineList passLines, stepLines;
        for (const double time : times) {
            auto a = lineAt(time), b = lineAt(time);
            // Every property is drawn once and then given to both lines; drawing inside the inner
            // loop would make the pair differ from the start.
            const auto ionType = chance(5) ? Support::IonType::anion : Support::IonType::cation;
            const auto quality = static_cast<Quality>(random() % 6);
            const auto uuid = chance(5) ? std::optional(types[random() % types.size()].uuid) : std::nullopt;
            const bool locked = chance(8), ignored = chance(8);
            for (const auto& line : {a, b}) {
                line->setIonType(ionType);
                line->setQuality(quality);
                line->lineTypeUUID = uuid;
                line->isLocked = locked;
                line->isIgnored = ignored;
            }
            passLines.push_back(a);
            stepLines.push_back(b);
        }
        pass.setLines(passLines);
        steps.setLines(stepLines);
        // One more value than there are lines is possible, and that last value means no reference
        // line.
        if (const size_t reference = random() % (times.size() + 1); reference < times.size()) {
            pass.setReferenceLine(passLines[reference]);
            steps.setReferenceLine(stepLines[reference]);
        }
        updateMassLines(pass, false, thresholds, usedLibrary, usedTemplate);
        updateMassLinesStepByStep(steps, thresholds, usedLibrary, usedTemplate);
        for (size_t i = 0; i < times.size(); ++i) {
            ASSERT_EQ(passLines[i]->lineTypeUUID, stepLines[i]->lineTypeUUID) << "round " << round << " line " << i;
            ASSERT_EQ(passLines[i]->quality(), stepLines[i]->quality()) << "round " << round << " line " << i;
        }
        // The reference lines are different objects in the two spectra, so only whether one is
        // still set can be compared.
        ASSERT_EQ(pass.referenceLine() == nullptr, steps.referenceLine() == nullptr) << "round " << round;
    }
}

TEST(MassLines, NoiseThatIsNotPositiveGivesNoRatio) {
    for (double noise : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
        Testing::TestSpectrum spectrum(0, 1e-6);
        auto line = lineAt(5e-6);
        line->setAmplitudeValue(0.3f);
        // A stale ratio of 7 is set first, so the 0 expected below must have been written and not
        // merely left over.
        line->setS2n(7);
        spectrum.setLines({line});
        spectrum.setRmsNoise(noise);
        updateSignalToNoise(spectrum, *line);
        EXPECT_EQ(line->s2n(), 0) << noise;
    }
    Testing::TestSpectrum spectrum(0, 1e-6);
    // With an amplitude of 0 the largest amplitude is 0 as well, and dividing by it would give no
    // number. Height and ratio have to become 0 and replace the old 3.
    auto zero = lineAt(5e-6, nullptr, 0);
    zero->setHeight(3);
    zero->setS2n(3);
    spectrum.setLines({zero});
    identifyLines(spectrum, std::nullopt, nullptr, nullptr, thresholds, {}, false, 0, 0);
    EXPECT_EQ(zero->height(), 0);
    EXPECT_EQ(zero->s2n(), 0);
}

TEST(MassLines, HeightsAgainstTheLargestAmplitudeAlsoWhenAllAreNegative) {
    Testing::TestSpectrum spectrum(0, 1e-6);
    // The largest amplitude is the signed maximum, -1, and not the largest magnitude; a search
    // starting from 0 would miss both lines. The heights are then -1 / -1 = 1 and -2 / -1 = 2, so
    // a height may exceed 1, and the ratios keep their sign.
    auto weaker = lineAt(5e-6, nullptr, -2), stronger = lineAt(6e-6, nullptr, -1);
    spectrum.setLines({weaker, stronger});
    spectrum.setRmsNoise(0.5);
    identifyLines(spectrum, std::nullopt, nullptr, nullptr, thresholds, {}, false, 0, 0);
    EXPECT_EQ(stronger->height(), 1);
    EXPECT_EQ(weaker->height(), 2);
    EXPECT_EQ(stronger->s2n(), -2);
    EXPECT_EQ(weaker->s2n(), -4);
}

TEST(LineBookkeeping, LookupsRemovalAndMassWindows) {
    const auto type = registeredLineType(16);
    Testing::TestSpectrum spectrum(0, 1e-6);
    auto a = lineAt(2e-6), b = lineAt(4e-6, &type), c = lineAt(6e-6);
    spectrum.setLines({a, b, c});
    Testing::TestSpectrum seconds(0, 1);
    seconds.setLines({lineAt(1), lineAt(2), lineAt(3)});
    // The nearest line is chosen: 1.5 lies halfway between the first two and goes to the earlier
    // one, 2.75 is closest to the third.
    EXPECT_EQ(indexOfLine(seconds, 1.5), 0u);
    EXPECT_EQ(indexOfLine(seconds, 2.75), 2u);
    // 5.1e-6 is 0.9e-6 away from c and 1.1e-6 from b.
    EXPECT_EQ(line(spectrum, 5.1e-6), c);
    EXPECT_EQ(line(spectrum, type), b);
    EXPECT_EQ(line(spectrum, std::vector<double>{15.5, 16.5}), b);
    spectrum.setReferenceLine(b);
    // Removing a shifts b to index 0 and leaves it the reference. The second call with the same
    // index removes b itself, and the reference goes with it.
    removeLine(spectrum, 0);
    EXPECT_EQ(spectrum.referenceLine(), b);
    removeLine(spectrum, 0);
    EXPECT_EQ(spectrum.referenceLine(), nullptr);
    EXPECT_EQ(spectrum.lines(), (LineList{c}));

    // A locked and ignored line outside its window keeps its type but is re-graded.
    auto outside = lineAt(5e-6, &type); // 25 u
    outside->isLocked = outside->isIgnored = true;
    // 4.2 squared is 17.64 u, outside the window around 16 u; this line is not locked and
    // therefore loses its type.
    auto moved = lineAt(4.2e-6, &type);
    spectrum.setLines({moved, outside});
    // Level 0 admits up to 10 u, so the locked line, 9 u off, is graded fail. Without so wide a
    // level its old quality would remain and the new grading could not be seen.
    const Line::QualityThresholds wide{{0, 10.0f}};
    EXPECT_FALSE(checkLineTypeMasses(spectrum, wide));
    EXPECT_EQ(outside->lineTypeUUID, type.uuid);
    EXPECT_EQ(outside->quality(), Quality::fail);
    EXPECT_FALSE(moved->lineTypeUUID);
    // On the second call moved has no type left to lose and outside is still 9 u off; the result
    // is false again.
    EXPECT_FALSE(checkLineTypeMasses(spectrum, wide));
}

TEST(LineType, UpdateFromTheTemplateBeforeAndAfterTheShift) {
    const auto type = registeredLineType(0.25, 0.5);
    auto spectrumTemplate = templateOf({templateType(type, 1)});
    Testing::TestSpectrum spectrum(1e-6, 1e-6);
    // Before the shift there is no mass to look up, so the type is cleared but the quality is not
    // graded again.
    auto early = lineAt(0.5e-6, &type);
    early->setQuality(Quality::good);
    early->updateLineType(&spectrum, thresholds, nullptr, spectrumTemplate.get());
    EXPECT_FALSE(early->lineTypeUUID);
    EXPECT_EQ(early->quality(), Quality::good);
    // At the shift the mass is 0, which the window [-0.25, 0.75] holds.
    auto atShift = lineAt(1e-6);
    atShift->updateLineType(&spectrum, thresholds, nullptr, spectrumTemplate.get());
    EXPECT_EQ(atShift->lineTypeUUID, type.uuid);
    auto later = lineAt(3e-6, &type);
    // The line lies at 4 u, and an empty template with no library offers nothing, so the old type
    // is removed. The temporary template lives until the end of this statement, long enough for
    // the call.
    later->updateLineType(&spectrum, thresholds, nullptr, templateOf({}).get());
    EXPECT_FALSE(later->lineTypeUUID);
    EXPECT_EQ(later->templateProbability(spectrumTemplate.get(), &spectrum), 0);
}

// Passes after the first reuse their prepared windows only while nothing
// they were prepared from changed: new catalog items, new template items
// and a template type saved again with another mass are each seen at once.
TEST(MassLines, RepeatedPassesSeeChangedCatalogsAndTypes) {
    const double stretch = 1e-6;
    Testing::TestSpectrum spectrum(0, stretch);
    auto line = lineAt(TimeOfFlight::time(40.0, 0, stretch));
    spectrum.setLines({line});
    const auto pass = [&](const Chemistry::LineTypeLibrary* library, const Chemistry::SpectrumTemplate* t) {
        // A line that already has an id is skipped by the pass, so without this reset the later
        // calls would just return the first answer.
        line->lineTypeUUID.reset();
        updateMassLines(spectrum, false, thresholds, library, t);
        return line->lineTypeUUID;
    };

    const auto first = registeredLineType(40.0, 0.5, "first");
    const auto second = registeredLineType(40.1, 0.5, "second");
    Chemistry::LineTypeLibrary library;
    library.setCatalogItems({first});
    EXPECT_EQ(pass(&library, nullptr), first.uuid);
    // Nothing changed since the call before, so the answer must be the same when the windows are
    // used again.
    EXPECT_EQ(pass(&library, nullptr), first.uuid);
    library.setCatalogItems({second});
    EXPECT_EQ(pass(&library, nullptr), second.uuid);

    auto spectrumTemplate = templateOf({templateType(first, 0.5)});
    spectrumTemplate->catalogItems(); // the copying accessor leaves the items as they are
    EXPECT_EQ(pass(&library, spectrumTemplate.get()), first.uuid);
    // The copy keeps the id of first, so saving it changes the mass that the template's item
    // resolves to without touching the template. The line at 40 u then falls through to the
    // library's second type.
    auto moved = first;
    moved.mass = 60; // its window [59.5, 60.5] no longer holds the line
    moved.save();
    EXPECT_EQ(pass(&library, spectrumTemplate.get()), second.uuid);
    // The moved type is more probable, 0.9 against 0.5, but its window does not hold 40 u, so
    // second wins.
    spectrumTemplate->setCatalogItems({templateType(second, 0.5), templateType(moved, 0.9)});
    EXPECT_EQ(pass(&library, spectrumTemplate.get()), second.uuid);
    // Puts the original mass back under this id, since the registry keeps saved types beyond this
    // test.
    first.save();
}
