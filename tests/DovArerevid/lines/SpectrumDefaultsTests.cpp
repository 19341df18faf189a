/*
 * Checks what a mass spectrum derives from its polarity, calibration and lines: the ion type,
 * times of flight, placeholder composition texts and the group of lines that differ only in
 * isotopes. The group look-up goes from a line through its type's UUID to the type cache, so a
 * type must be saved before the look-up.
 */
#include <gtest/gtest.h>

#include "TestLog/LogCapture.hpp"
#include "Chemistry/elements/Atom.hpp"
#include "Chemistry/elements/Element.hpp"
#include "DovArerevid/TestSpectrum.hpp"
#include "DovArerevid/lines/MassSpectrum+Lines.hpp"
#include "LineSupport.hpp"

using namespace DovArerevid;
using Testing::lineAt;

TEST(MassSpectrumDefaults, IonTypeCompositionAndTimes) {
    Testing::TestSpectrum spectrum(2e-7, 1e-6);
    EXPECT_EQ(spectrum.ionType(), Support::IonType::cation);
    spectrum.setPolarity(Support::Polarity::negative);
    EXPECT_EQ(spectrum.ionType(), Support::IonType::anion);
    spectrum.setPolarity(Support::Polarity::dual);
    {
        // Dual polarity still yields a type, but logs an error; the block limits the capture to
        // this one call.
        const TestLog::LogCapture log("com.tarvik.DovArerevidInfo", spdlog::level::err);
        EXPECT_EQ(spectrum.ionType(), Support::IonType::anion);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"A spectrum cannot be of dual polarity!"});
    }
    EXPECT_EQ(spectrum.compositionTypeName(), "?");
    EXPECT_EQ(spectrum.compositionTypeDescription(), "");
    EXPECT_EQ(spectrum.compositionTypeColor(), Chemistry::Color::label());
    EXPECT_EQ(spectrum.timeOfFlight(0), 2e-7);
    // Mass 4 lies √4 = 2 stretches after the shift.
    EXPECT_EQ(spectrum.timesOfFlight({4}), (std::vector<double>{2e-7 + 2e-6}));
    EXPECT_EQ(spectrum.waveformData(std::vector<double>{1}), std::nullopt);
    EXPECT_EQ(spectrum.waveformData(std::nullopt), std::nullopt);
    // A reference line dropped from the lines reads as none while its id stays stored.
    auto line = lineAt(1e-6);
    spectrum.setLines({line});
    spectrum.setReferenceLine(line);
    spectrum.setLines({});
    EXPECT_EQ(spectrum.referenceLine(), nullptr);
    EXPECT_TRUE(spectrum.referenceUUID);
}

TEST(MassSpectrumDefaults, IsotopologueGroups) {
    const auto magnesium = Chemistry::Element::element(std::string_view("Mg"));
    const auto sodium = Chemistry::Element::element(std::string_view("Na"));
    // These checks end the test before the elements are dereferenced and before isotopes[2] is
    // read.
    ASSERT_TRUE(magnesium && sodium);
    ASSERT_EQ(magnesium->isotopes.size(), 3u);
    auto typeOf = [](const Chemistry::ElementRef& element, const Chemistry::Isotope& isotope) {
        auto type =
            Chemistry::LineType::fromAtoms({Chemistry::Atom::ofIsotope(element, isotope, 1)}, Support::IonType::cation,
                                           std::nullopt, std::nullopt, std::nullopt, 0.5);
        // A fresh UUID gives each type a cache entry of its own.
        type.uuid = Support::UUID();
        type.save();
        return type;
    };
    const auto mg24 = typeOf(magnesium, magnesium->isotopes[0]);
    const auto mg26 = typeOf(magnesium, magnesium->isotopes[2]);
    const auto na23 = typeOf(sodium, sodium->isotopes[0]);
    Testing::TestSpectrum spectrum(0, 1e-6);
    // With a stretch of 1 µs the masses 24, 26 and 23 peak near 4.9, 5.1 and 4.8 µs, their square
    // roots.
    auto a = lineAt(4.9e-6, &mg24), b = lineAt(5.1e-6, &mg26), c = lineAt(4.8e-6, &na23);
    spectrum.setLines({c, a, b});
    // The group has one place per isotope in order of mass, whatever the order of the lines; mass
    // 25 has no line, so its place holds null.
    const auto group = *spectrum.isotopologueGroup(a.get());
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[0].second, a);
    EXPECT_EQ(group[1].second, nullptr);
    EXPECT_EQ(group[2].second, b);
    const auto single = *spectrum.isotopologueGroup(c.get());
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].second, c);
    EXPECT_EQ(spectrum.isotopologueGroup(nullptr), std::nullopt);
    // This line has no type, so there is nothing to group it by.
    EXPECT_EQ(spectrum.isotopologueGroup(lineAt(1e-6).get()), std::nullopt);
}
