/*
 * Covers ParameterInfo in memory: its defaults, soundness check, copying, text forms, change
 * notices and locking. Parameters are mostly built by make() with designated fields, and a tie is
 * read back as the uuid of the target, with a separate index that starts at -1. The limit setters
 * report the changed keys to observers, while the setters of the tie uuid and index stay silent. A
 * copy keeps the identity and settings but starts with index -1 and no minimum step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NumericalMethods/fitting/ParameterInfo.hpp"

using NumericalMethods::ParameterInfo;
using Side = ParameterInfo::Side;

namespace {

// A formatter that writes numbers with two decimals.
std::shared_ptr<Support::NumberFormatter> twoDecimals() {
    // Setting both the minimum and the maximum to 2 fixes the count, so 4 is written as 4.00 and
    // not as 4.
    auto formatter = std::make_shared<Support::NumberFormatter>();
    formatter->setMinimumFractionDigits(2);
    formatter->setMaximumFractionDigits(2);
    return formatter;
}

} // namespace

TEST(ParameterInfo, Defaults) {
    auto p = ParameterInfo::make();
    EXPECT_EQ(p->value(), 0);
    EXPECT_FALSE(p->fixed());
    EXPECT_EQ(p->limited(), (std::array<bool, 2>{false, false}));
    EXPECT_EQ(p->limits(), (std::array<double, 2>{0, 0}));
    EXPECT_FALSE(p->tiedToUUID());
    EXPECT_EQ(p->tieFactor(), 1.0);
    EXPECT_EQ(p->tiedToIndex(), -1);
    EXPECT_FALSE(p->step() || p->relStep() || p->maxStep() || p->minStep());
    EXPECT_EQ(p->side(), Side::oneSidedAutomatic);
    EXPECT_EQ(Support::text(p->side()), "One-sided automatic derivative");
    EXPECT_FALSE(p->name());
    EXPECT_FALSE(p->formatter());
    EXPECT_NE(p->uuid(), ParameterInfo::make()->uuid());
}

TEST(ParameterInfo, SideRawValues) {
    // The raw values run from -1 to 2 without a gap, so 3 and -2 are the nearest numbers outside
    // at either end and give no Side.
    EXPECT_EQ(Support::fromRaw<Side>(int64_t(-1)), Side::rightSided);
    EXPECT_EQ(Support::fromRaw<Side>(int64_t(2)), Side::twoSided);
    EXPECT_FALSE(Support::fromRaw<Side>(int64_t(3)));
    EXPECT_FALSE(Support::fromRaw<Side>(int64_t(-2)));
    EXPECT_EQ(Support::text(Side::leftSided), "Left-side derivative");
    EXPECT_EQ(Support::text(Side::rightSided), "Right-sided derivative");
    EXPECT_EQ(Support::text(Side::twoSided), "Two-sided derivative");
}

TEST(ParameterInfo, IsSound) {
    struct Case { bool fixed; std::array<bool, 2> limited; std::array<double, 2> limits; double value; bool sound; };
    // With limits {1, 3} both active, 1 and 3 are themselves sound, so the bounds are inclusive.
    // {3, 1} leaves no possible value and fails even for 2. The last row passes because ordered
    // comparisons with NaN are false, so it is neither below nor above a bound.
    const Case cases[] = {
        {true, {true, true}, {3, 1}, 2, true},     // fixed: always sound
        {false, {true, true}, {3, 1}, 2, false},   // inverted active bounds
        {false, {true, true}, {1, 3}, 1, true},    // on the lower bound
        {false, {true, true}, {1, 3}, 3, true},    // on the upper bound
        {false, {true, true}, {2, 2}, 2, true},    // equal bounds
        {false, {true, false}, {1, 0}, 0.5, false}, // below
        {false, {false, true}, {0, 1}, 1.5, false}, // above
        {false, {false, false}, {5, -5}, 9, true}, // inactive bounds ignored
        {false, {true, true}, {1, 3}, std::nan(""), true},
    };
    for (const auto& c : cases) {
        auto p = ParameterInfo::make({.value = c.value, .fixed = c.fixed, .limited = c.limited, .limits = c.limits});
        EXPECT_EQ(p->isSound(), c.sound) << c.value;
    }
}

TEST(ParameterInfo, DesignatedInitializerAndCopy) {
    auto target = ParameterInfo::make({.value = 3});
    auto formatter = twoDecimals();
    auto p = ParameterInfo::make({.value = 1.5, .fixed = true, .limited = {true, false}, .limits = {1, 9},
                                  .tiedTo = target, .tieFactor = 2, .step = 0.1, .relStep = 0.01, .maxStep = 4,
                                  .side = Side::twoSided, .name = "amplitude", .formatter = formatter});
    EXPECT_EQ(p->tiedToUUID(), target->uuid());
    EXPECT_NE(p->uuid(), target->uuid());
    EXPECT_FALSE(p->minStep());
    EXPECT_EQ(p->tiedToIndex(), -1);
    // Both are given values other than their defaults first, so finding -1 and no minimum step in
    // the copy proves they were not carried over.
    p->setMinStep(0.5);
    p->setTiedToIndex(4);

    auto copied = p->copy();
    EXPECT_EQ(copied->uuid(), p->uuid());
    EXPECT_EQ(copied->value(), 1.5);
    EXPECT_TRUE(copied->fixed());
    EXPECT_EQ(copied->limits(), (std::array<double, 2>{1, 9}));
    EXPECT_EQ(copied->tiedToUUID(), target->uuid());
    EXPECT_EQ(copied->tieFactor(), 2);
    EXPECT_EQ(copied->step(), 0.1);
    EXPECT_EQ(copied->relStep(), 0.01);
    EXPECT_EQ(copied->maxStep(), 4);
    EXPECT_EQ(copied->side(), Side::twoSided);
    EXPECT_EQ(copied->name(), "amplitude");
    EXPECT_EQ(copied->formatter(), formatter); // shared, not duplicated
    EXPECT_EQ(copied->tiedToIndex(), -1);
    EXPECT_FALSE(copied->minStep());
    copied->setValue(7);
    EXPECT_EQ(p->value(), 1.5);
}

TEST(ParameterInfo, SubclassCopiesKeepTheirClass) {
    struct LineShapeParameter : ParameterInfo {
        // copy() gets its blank object from this virtual method. Without the override the copy
        // would be a plain ParameterInfo and the cast below would give null.
        std::shared_ptr<ParameterInfo> makeEmpty() const override { return std::make_shared<LineShapeParameter>(); }
    };
    auto p = std::make_shared<LineShapeParameter>();
    p->setValue(2);
    auto copied = p->copy();
    EXPECT_NE(dynamic_cast<LineShapeParameter*>(copied.get()), nullptr);
    EXPECT_EQ(copied->value(), 2);
}

TEST(ParameterInfo, TextFormsAndObservers) {
    auto p = ParameterInfo::make({.value = 0.5});
    EXPECT_EQ(p->valueFormatted(), "0.5");
    p->setValue(1e-05);
    EXPECT_EQ(p->valueFormatted(), "1e-05");
    p->setValueFormatted("2.5");
    EXPECT_EQ(p->value(), 2.5);
    p->setValueFormatted("twelve");
    // Text that does not parse sets 0 instead of keeping the earlier 2.5.
    EXPECT_EQ(p->value(), 0);
    p->setValueFormatted(" 3");
    EXPECT_EQ(p->value(), 0); // no surrounding white space

    std::vector<std::string> told;
    auto token = p->observe([&](std::string_view key) { told.emplace_back(key); });
    p->setLimits1Formatted("7.5");
    EXPECT_EQ(p->limits(), (std::array<double, 2>{0, 7.5}));
    const std::set<std::string> keys(told.begin(), told.end());
    // Writing one bound also reports the whole list and the text of the other bound, so a view
    // showing either can stay current. The keys are gathered in a set because neither their order
    // nor their repeat count is fixed here.
    for (const char* key : {"limits1", "limits", "limits1Formatted", "limits0Formatted"}) EXPECT_TRUE(keys.count(key))
        << key;
    EXPECT_FALSE(keys.count("value"));

    told.clear();
    p->setTiedToUUID(Support::UUID()); // the system's own tie writes are silent
    p->setTiedToIndex(3);
    EXPECT_TRUE(told.empty());
    p->setLimited0(true);
    EXPECT_EQ(p->limited(), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(told.front(), "limited");

    token.cancel();
    told.clear();
    p->setValue(4);
    EXPECT_TRUE(told.empty());

    p->setFormatter(twoDecimals());
    EXPECT_EQ(p->valueFormatted(), "4.00");
    p->setValueFormatted("2.50");
    EXPECT_EQ(p->value(), 2.5);
    p->setValueFormatted("n/a");
    EXPECT_EQ(p->value(), 0);
}

// Each parameter has its own lock: writers on different threads never see a
// torn list, and unrelated parameters do not wait for each other.
TEST(ParameterInfo, ConcurrentElementWrites) {
    // The writer stores two equal elements each time, and the initial {0, 0} is equal too, so a
    // pair read with l[0] != l[1] mixes two writes. The 20000 rounds give the threads many chances
    // to overlap.
    auto p = ParameterInfo::make();
    std::atomic<bool> torn = false;
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) p->setLimits({double(i), double(i)});
    });
    std::thread reader([&] {
        for (int i = 0; i < 20000; ++i) {
            const auto l = p->limits();
            if (l[0] != l[1]) torn = true;
        }
    });
    // Both threads must be joined before torn is judged, and before they go out of scope, since
    // destroying a joinable std::thread ends the program.
    writer.join();
    reader.join();
    EXPECT_FALSE(torn);
}
