/*
 * Compares the shipped converter tables with formulas written out here, and checks that piecewise
 * converters do not jump where their pieces meet. Both tests walk the same collection of converter
 * sets, one for each Tavo version from 6 to 9 and one for Ruma. The first covers the converters
 * that have a formula, at chosen counts; the second covers adjoining pieces of every converter in
 * the sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "PacketDecoder/definitions/PacketStore.hpp"
#include "Shardmill/ruma/RumaFSW.hpp"
#include "Shardmill/tavo/TavoFSW.hpp"

using namespace PacketDecoder;

namespace {

struct ShippedConverters : ::testing::Test {
    void SetUp() override {
        const auto resources = std::filesystem::path(CORVALE_SOURCE_DIR) / "resources";
        setenv("CORVALE_RESOURCES", resources.c_str(), 1);
    }
    void TearDown() override { unsetenv("CORVALE_RESOURCES"); }

    // Must be called after SetUp, since the store finds its definitions through the environment
    // variable. The map keys serve as labels in failure messages.
    static std::map<std::string, PacketItemConverters> shipped() {
        using Shardmill::InstrumentType;
        using Shardmill::TavoFSW;
        std::map<std::string, PacketItemConverters> sets;
        for (auto fsw : {TavoFSW::version6, TavoFSW::version7, TavoFSW::version8, TavoFSW::version9})
            sets["Tavo FSW " + std::to_string(int(fsw))] = PacketStore::converterDictionary(InstrumentType::tavo, fsw);
        sets["Ruma FSW 9"] = PacketStore::converterDictionary(InstrumentType::ruma, Shardmill::RumaFSW::version9);
        return sets;
    }
};

// The physical quantity each shipped converter models.
const std::map<std::string, std::function<double(double)>> formulas = {
    {"HV_SETPOINT", [](double dn) { return 1.4652 * dn; }},
    {"HEATER_CURRENT", [](double dn) { return 0.05 * dn; }},
    {"BOARD_TEMPERATURE",
     [](double dn) { return dn < 2000 ? -80 + 0.05 * dn : -90 + 0.06 * dn - 2.5e-6 * dn * dn; }},
};

} // namespace

TEST_F(ShippedConverters, EveryConverterFollowsItsFormula) {
    for (const auto& [set, converters] : shipped()) {
        for (const auto& [name, formula] : formulas) {
            // Ends the test if a converter is missing, because at() below would throw without
            // naming the set.
            ASSERT_TRUE(converters.contains(name)) << set << ": " << name;
            // 1999, 2000 and 2001 surround the change of formula in BOARD_TEMPERATURE. At 2000 the
            // quadratic gives -90 + 120 - 10 = 20, which the linear part would give too, so the
            // curve has no step there.
            for (const int64_t dn : {0, 1, 1000, 1999, 2000, 2001, 3000, 4095})
                EXPECT_NEAR(converters.at(name).convert(dn), formula(double(dn)), 1e-9) << set << ": " << name << " " << dn;
        }
    }
}

TEST_F(ShippedConverters, SegmentedConvertersAreContinuous) {
    // Across a boundary between adjoining pieces the value changes by no more
    // than the larger of the two pieces' own steps next to it.
    for (const auto& [set, converters] : shipped()) {
        for (const auto& [name, converter] : converters) {
            // Starting at 1 pairs each piece with the one before it; a converter with one piece or
            // none has no pairs.
            for (size_t i = 1; i < converter.segments.size(); ++i) {
                const auto& before = converter.segments[i - 1];
                const auto& after = converter.segments[i];
                // Bounds are inclusive, so pieces adjoin when one starts at the count after the
                // other ends. Pieces without bounds, or with a gap between them, have no shared
                // boundary to test.
                if (!before.segment || !after.segment || after.segment->lowerBound != before.segment->upperBound + 1)
                    continue;
                const int64_t last = before.segment->upperBound, first = after.segment->lowerBound;
                const double step = std::max(std::abs(before.convert(last) - before.convert(last - 1)),
                                             std::abs(after.convert(first + 1) - after.convert(first)));
                // The allowance is twice the larger step. If the board temperature formulas met
                // between 1999 and 2000, the steps would be about 0.05, the limit 0.1 and the
                // change from 19.95 to 20 would pass.
                EXPECT_LE(std::abs(converter.convert(first) - converter.convert(last)), 2 * step)
                    << set << ": " << name << " jumps between DN " << last << " and " << first;
            }
        }
    }
}
