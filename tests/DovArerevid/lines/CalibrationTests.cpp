/*
 * Checks the calibration that links a line's time to its mass, t = shift + stretch · √m, and what
 * follows when it changes. Lines are placed at chosen times and given registered types, then put
 * into a TestSpectrum that holds shift and stretch. computeStretch works the other way, from
 * identified lines to a stretch and shift, and writes them to separate fit fields; they take
 * effect only when handed to setCalibration. Changing the calibration moves the lines' masses,
 * which can cost a line its type, its lock or its role as reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "TestLog/LogCapture.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/MassSpectrum+Calibration.hpp"
#include "DovArerevid/lines/MassSpectrum+Template.hpp"
#include "DovArerevid/lines/MassSpectrumError.hpp"
#include "DovArerevid/lines/TimeOfFlight.hpp"
#include "DovArerevid/shapes/LineShape.hpp"
#include "LineSupport.hpp"
#include "Support/core/coding/CodingValue.hpp"
#include "Support/core/coding/JSONDecoder.hpp"

using namespace DovArerevid;
using Testing::lineAt;
using Testing::registeredLineType;

namespace {

// Decoding into a generic value tree lets fixtures of different layout share one loader.
Support::CodingValue fixture(const std::string& name) {
    std::ifstream in(std::string(CORVALE_TEST_DATA) + "/DovArerevid/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return Support::JSONDecoder().decode<Support::CodingValue>(text.str());
}

// The key must be in the dictionary, as the result of find is dereferenced unchecked.
double number(const Support::CodingValue& dictionary, const char* key) {
    return dictionary.dictionary().find(key)->numberAsDouble();
}

std::vector<double> numbers(const Support::CodingValue& dictionary, const char* key) {
    std::vector<double> out;
    for (const auto& v : dictionary.dictionary().find(key)->array())
        out.push_back(v.numberAsDouble());
    return out;
}

// A template accepting every line of the given types with probability 1.
std::unique_ptr<Chemistry::SpectrumTemplate> acceptingTemplate(const std::vector<Chemistry::LineType>& types) {
    auto spectrumTemplate = std::make_unique<Chemistry::SpectrumTemplate>();
    std::vector<Chemistry::TemplateType> items;
    for (const auto& type : types)
        items.emplace_back(type);
    spectrumTemplate->setCatalogItems(items);
    return spectrumTemplate;
}

} // namespace

TEST(Calibration, NISTMassesRecoveredFromASyntheticSpectrum) {
    const auto data = fixture("nist-isotope-masses.json");
    // With these numbers a mass of 16 would arrive at 0.23 µs + 4 · 1.2345 µs = 5.168 µs.
    const double shift = 2.3e-7, stretch = 1.2345e-6;
    Testing::TestSpectrum spectrum(shift, stretch);
    std::vector<double> masses, times;
    std::vector<Chemistry::LineType> types;
    LineList lines;
    for (const auto& isotope : data.dictionary().find("isotopes")->array()) {
        const double m = number(isotope, "mass");
        masses.push_back(m);
        times.push_back(TimeOfFlight::time(m, shift, stretch));
        types.push_back(registeredLineType(m, 0.0005)); // ⁴⁰K and ⁴⁰Ca lie 0.0014 u apart
        // The pointer is good only during this call: the next push_back may move the elements of
        // types, so lineAt must not hold on to it.
        auto line = lineAt(times.back(), &types.back(), 0.1f);
        line->setS2n(100);
        lines.push_back(line);
    }
    // A short or empty fixture would let the loops below pass while checking next to nothing.
    ASSERT_GE(masses.size(), 20u);
    spectrum.setLines(lines);
    // The namespace is needed because the local vector masses hides the function of that name.
    const auto back = DovArerevid::masses(spectrum, times);
    for (size_t i = 0; i < masses.size(); ++i) {
        EXPECT_NEAR(back[i], masses[i], 1e-12 * masses[i]) << i;
        EXPECT_NEAR(lines[i]->mass(&spectrum), masses[i], 1e-12 * masses[i]) << i;
    }
    // The template fit finds the calibration back from the identified lines.
    spectrum.sampleInterval = 1e-9;
    spectrum.setSamples(0, 1e-9, std::vector<float>(2, 0));
    const auto spectrumTemplate = acceptingTemplate(types);
    computeStretch(spectrum, std::nullopt, spectrumTemplate.get(), {}, false, 3, 0.5);
    EXPECT_NEAR(spectrum.stretchParameterFit()[0], stretch, 1e-12 * stretch);
    // The shift is where the fitted line meets √m = 0, so its rounding error follows the size of
    // the times and not the shift itself. The tolerance is thus a multiple of the stretch, about
    // 3.7e-17 s.
    EXPECT_NEAR(spectrum.shiftParameterFit()[0], shift, 1e-12 * stretch * 30);
    // The calibration itself is not touched.
    EXPECT_EQ(spectrum.stretchParameter(), stretch);

    // Calibrated with the fit and stripped of its identifications, the spectrum
    // finds every line's isotope again from a catalog of the NIST masses.
    Chemistry::LineTypeLibrary library;
    library.setCatalogItems(types);
    EXPECT_TRUE(setCalibration(spectrum, spectrum.stretchParameterFit()[0], spectrum.shiftParameterFit()[0]));
    for (const auto& line : lines)
        line->lineTypeUUID.reset();
    updateMassLines(spectrum, false, {{4, 1e-6f}}, &library, nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines and types were filled in the same loop, so equal indices belong to the same
        // isotope.
        EXPECT_EQ(lines[i]->lineTypeUUID, types[i].uuid) << masses[i];
        EXPECT_EQ(lines[i]->quality(), Quality::excellent) << masses[i];
    }
}

TEST(Calibration, WeightedStretchFitMatchesNumpy) {
    const auto reference = fixture("stretch-fit-reference.json");
    const auto masses = numbers(reference, "masses"), times = numbers(reference, "times"),
               sigma = numbers(reference, "sigma");
    Testing::TestSpectrum spectrum(0, 1e-6);
    std::vector<Chemistry::LineType> types;
    LineList lines;
    std::map<double, double> intervals;
    for (size_t i = 0; i < masses.size(); ++i) {
        types.push_back(registeredLineType(masses[i]));
        auto line = lineAt(times[i], &types.back());
        line->setS2n(50);
        lines.push_back(line);
        intervals[times[i]] = sigma[i];
    }
    // Lines listed out of time order: the fit sorts them.
    std::swap(lines[0], lines[3]);
    spectrum.setLines(lines);
    // The keys are exact doubles and at() throws for others, so the fit has to ask with a line's
    // own time, unaltered. Looking sigma up by time also keeps it with its line after sorting.
    spectrum.intervalAt = [intervals](double t) { return intervals.at(t); };
    const auto spectrumTemplate = acceptingTemplate(types);
    computeStretch(spectrum, std::nullopt, spectrumTemplate.get(), {}, true, 0, 0);
    const auto stretchFit = spectrum.stretchParameterFit(), shiftFit = spectrum.shiftParameterFit();
    // Both fit arrays hold the value first and its error second. The stretch itself is held to
    // 1e-9, the shift and the errors to 1e-7.
    EXPECT_NEAR(stretchFit[0], number(reference, "stretch"), 1e-9 * number(reference, "stretch"));
    EXPECT_NEAR(stretchFit[1], number(reference, "stretchError"), 1e-7 * number(reference, "stretchError"));
    EXPECT_NEAR(shiftFit[0], number(reference, "shift"), 1e-7 * number(reference, "shift"));
    EXPECT_NEAR(shiftFit[1], number(reference, "shiftError"), 1e-7 * number(reference, "shiftError"));
}

TEST(Calibration, StretchFromAReferencePairAndDegenerateFits) {
    const auto one = registeredLineType(1), four = registeredLineType(4);
    Testing::TestSpectrum spectrum(0, 1e-6);
    spectrum.setLines({lineAt(2e-6, &one), lineAt(3e-6, &four)});
    computeStretch(spectrum, std::vector{one, four}, nullptr, {}, false, 0, 0);
    // The pair gives (3 µs − 2 µs) / (√4 − √1) = 1 µs.
    EXPECT_NEAR(spectrum.stretchParameterFit()[0], 1e-6, 1e-18);
    EXPECT_EQ(spectrum.stretchParameterFit()[1], 0);
    // A reference pair settles the stretch alone; the shift fit is not written at all.
    EXPECT_EQ(spectrum.shiftFitWrites, 0);

    // A reference pair of two types of one mass gives no stretch, and the fit stays.
    const auto alsoFour = registeredLineType(4);
    Testing::TestSpectrum isobars(0, 1e-6);
    isobars.setLines({lineAt(2e-6, &four), lineAt(3e-6, &alsoFour)});
    computeStretch(isobars, std::vector{four, alsoFour}, nullptr, {}, false, 0, 0);
    EXPECT_EQ(isobars.stretchParameterFit(), (std::vector<double>{0, 0}));
    // The write counter is needed because zeros are also the starting value: it tells an untouched
    // fit from one overwritten with zeros.
    EXPECT_EQ(isobars.stretchFitWrites, 0);

    // Three valid lines of one mass: the fit is not finite, "failed" is logged and the fits stay.
    const auto same = registeredLineType(9);
    Testing::TestSpectrum flat(0, 1e-6);
    // The times differ but √m is 3 for all of them, so no slope can be determined.
    flat.setLines({lineAt(3e-6, &same), lineAt(3.1e-6, &same), lineAt(3.2e-6, &same)});
    for (const auto& l : flat.lines())
        l->setS2n(10);
    const auto spectrumTemplate = acceptingTemplate({same});
    // Must be created before the call. The error level keeps lesser messages out, so that exactly
    // one line can be expected below.
    const TestLog::LogCapture log("com.tarvik.DovArerevidInfo", spdlog::level::err);
    computeStretch(flat, std::nullopt, spectrumTemplate.get(), {}, false, 3, 0);
    EXPECT_EQ(flat.stretchParameterFit(), (std::vector<double>{0, 0}));
    EXPECT_EQ(flat.stretchFitWrites + flat.shiftFitWrites, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(log.lines()[0].rfind("Computing stretch from lines", 0), 0u) << log.lines()[0];

    // One line is not enough for anything.
    Testing::TestSpectrum single(0, 1e-6);
    single.setLines({lineAt(3e-6, &same)});
    computeStretch(single, std::vector{one, four}, spectrumTemplate.get(), {}, false, 0, 0);
    EXPECT_EQ(single.stretchFitWrites, 0);
}

TEST(Calibration, LineMeasuresUnderTheCalibration) {
    Testing::TestSpectrum spectrum(1.0, 2.0);
    auto line = lineAt(6.0);
    line->setTimesAtFWHM({5.0, 7.0});
    // Mass is ((t − 1) / 2)²: 5 gives 4 and 7 gives 9, hence the width 5. The peak at 6 gives
    // 6.25, and 6.25 / 5 is the resolution 1.25.
    EXPECT_EQ(line->massesAtFWHM(&spectrum), (std::vector<double>{4.0, 9.0}));
    EXPECT_EQ(line->massWidth(&spectrum), 5.0);
    EXPECT_EQ(line->mass(&spectrum), 6.25);
    EXPECT_EQ(line->massResolution(&spectrum), 1.25);
    EXPECT_EQ(line->massesAtFWHM(nullptr), (std::vector<double>{0, 0}));
    EXPECT_EQ(line->massResolution(nullptr), 0);
    line->setTimesAtFWHM({7.0, 5.0});
    // Swapped times keep their sign in the width, but resolution and reduced width turn to 0
    // instead of going negative.
    EXPECT_EQ(line->massWidth(&spectrum), -5.0);
    EXPECT_EQ(line->massResolution(&spectrum), 0);
    EXPECT_EQ(line->reducedWidthAtFWHM(&spectrum), 0);
    // Fewer than two half-maximum times give widths 0.
    line->setTimesAtFWHM({5.0});
    EXPECT_EQ(line->massWidth(&spectrum), 0);
    EXPECT_EQ(line->widthAtFWHM(), 0);
    EXPECT_EQ(line->reducedWidthAtFWHM(&spectrum), 0);
    const auto atShift = lineAt(1.0);
    // At the shift the time of flight is 0, and so is the mass.
    EXPECT_EQ(atShift->mass(&spectrum), 0);
    EXPECT_EQ(*line->time(1.0, &spectrum), 1.0 + 6.0);
    EXPECT_EQ(line->time(std::nullopt, &spectrum), std::nullopt);
    // An empty list comes back as an empty list, whereas a missing time above stays missing.
    EXPECT_TRUE(line->times(std::vector<double>{}, &spectrum)->empty());
}

TEST(Calibration, ShiftChange) {
    const auto type = registeredLineType(100, 0.5, "X");
    const double stretch = 1e-6;
    // A line of mass 100 at shift 0; each case moves the shift and says whether it keeps its type.
    struct Case {
        const char* name;
        double newShift;
        bool locked, reference, excludeReference, protect;
        bool keepsType;
    };
    // About −0.025 µs, since √100.5 is 10.02497. One more nanosecond brings the mass to 100.52 u,
    // beyond the 0.5 u the type allows.
    const double exactlyHalf = 10e-6 - std::sqrt(100.5) * stretch; // mass 100 → 100.5 u
    // The first row negates the reversed difference, which is exactly the same double as
    // exactlyHalf, so it sits on the limit itself. A shift of −0.1 µs gives 10.1² = 102.01 u, far
    // outside the tolerance, so the rows using it keep the type only through their exemption.
    const Case cases[] = {
        {"half a mass unit exactly", -(std::sqrt(100.5) * stretch - 10e-6), false, false, false, false, true},
        {"more than half", exactlyHalf - 1e-9, false, false, false, false, false},
        {"locked", -1e-7, true, false, false, false, true},
        {"reference excluded", -1e-7, false, true, true, false, true},
        {"reference checked", -1e-7, false, true, false, false, false},
        {"protected", -1e-7, false, false, false, true, true},
        {"before the shift, even locked", 11e-6, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        Testing::TestSpectrum spectrum(0, stretch);
        auto line = lineAt(10e-6, &type);
        line->isLocked = c.locked;
        line->isReference = c.reference;
        spectrum.protectAssigned = c.protect;
        spectrum.setLines({line});
        // The role is recorded twice, as a flag on the line and as a line held by the spectrum,
        // and the two have to agree.
        if (c.reference) spectrum.setReferenceLine(line);
        changeShiftParameter(spectrum, c.newShift, std::nullopt, c.excludeReference);
        EXPECT_EQ(spectrum.shiftParameter(), c.newShift) << c.name;
        EXPECT_EQ(line->lineTypeUUID.has_value(), c.keepsType) << c.name;
        // The time of flight is renewed in each case, even where the type is kept or the result is
        // negative: 10 µs − 11 µs = −1 µs.
        EXPECT_NEAR(line->lineShape()->timeOfFlightAtPeak(), 10e-6 - c.newShift, 1e-15) << c.name;
        if (c.newShift > 10e-6) {
            EXPECT_FALSE(line->isLocked) << c.name;
        }
    }
    // A reference line that ends up before the shift stops being the reference.
    Testing::TestSpectrum spectrum(0, stretch);
    auto reference = lineAt(2e-6, &type);
    reference->isReference = true;
    spectrum.setLines({reference});
    spectrum.setReferenceLine(reference);
    // The line at 2 µs now lies 1 µs before the shift. Excluding the reference from the check does
    // not spare it, as no mass belongs to a negative time of flight.
    changeShiftParameter(spectrum, 3e-6, std::nullopt, true);
    EXPECT_FALSE(reference->isReference);
    EXPECT_EQ(spectrum.referenceLine(), nullptr);
}

TEST(Calibration, StretchChangesAndTheCalibrationPair) {
    const auto type = registeredLineType(16);
    Testing::TestSpectrum spectrum(0, 1e-6);
    auto reference = lineAt(5e-6, &type);
    spectrum.setLines({reference});
    spectrum.setReferenceLine(reference);
    // Zero and negative values are refused, and the stretch set before stays in force.
    EXPECT_FALSE(changeStretchParameter(spectrum, 0));
    EXPECT_FALSE(changeStretchParameter(spectrum, -1));
    EXPECT_EQ(spectrum.stretchParameter(), 1e-6);
    EXPECT_TRUE(changeStretchParameter(spectrum, 1.1e-6));
    // The shift follows so that the reference line keeps its mass: √16 = 4, and 5 µs − 4 · 1.1 µs
    // = 0.6 µs.
    EXPECT_DOUBLE_EQ(spectrum.shiftParameter(), 5e-6 - 4 * 1.1e-6);

    // A new stretch with the old shift, or the reverse, is applied; both unchanged changes nothing.
    Testing::TestSpectrum pair(1e-7, 1e-6);
    // There is no reference line here, so the shift is the one passed in and is not derived from
    // the stretch.
    EXPECT_TRUE(setCalibration(pair, 1.2e-6, 1e-7));
    EXPECT_EQ(pair.stretchParameter(), 1.2e-6);
    EXPECT_TRUE(setCalibration(pair, 1.2e-6, 2e-7));
    EXPECT_EQ(pair.shiftParameter(), 2e-7);
    EXPECT_FALSE(setCalibration(pair, -1, 3e-7));
    // A refused stretch refuses the pair as a whole; the shift that came with it is not applied
    // either.
    EXPECT_EQ(pair.shiftParameter(), 2e-7);
    // False stands for a refused calibration only: setting the values already in force still
    // returns true.
    EXPECT_TRUE(setCalibration(pair, 1.2e-6, 2e-7));
}

TEST(MassSpectrumError, Texts) {
    // The time is passed in seconds and printed in microseconds with three decimals, followed by
    // the text of the underlying error.
    EXPECT_STREQ(MassSpectrumError::failedToAddLine(1.5e-6, LineShapeError::failedToSetTauRange()).what(),
                 "Failed to add line at time 1.500\u00b5s: Failed to set line shape's tau range");
    EXPECT_STREQ(MassSpectrumError::spectrumIntegrationFailed("x").what(), "Spectrum integration failed: x");
    EXPECT_STREQ(MassSpectrumError::spectrumDenoisingFailed("y").what(), "Spectrum denoising failed: y");
    const auto line = lineAt(1e-6);
    // Copying into a std::string inside the statement matters, since what() points into a
    // temporary error that is gone afterwards. The expected text uses the same line object, as its
    // description is part of the message.
    EXPECT_EQ(std::string(MassSpectrumError::lineShapeUpdateFailed(line, LineShapeError::fitInfoSetupFailed()).what()),
              "Failed to update line shape for " + line->description() +
                  ": Failed to update fit parameter constraints");
}
