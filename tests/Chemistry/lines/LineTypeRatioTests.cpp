/*
 * Checks a ratio of two line types: its plain and styled text, its JSON form, its equality and its
 * abundance ratio. The single test starts from the default sodium over potassium pair and alters
 * copies of it. Two ratios are equal when their ids agree or when their upper and lower line types
 * agree in the same order, so comparisons of identity look at id directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Chemistry/lines/LineTypeRatio.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;

TEST(LineTypeRatio, KeyedFormEqualityAndIsotopes) {
    const LineTypeRatio defaults;
    EXPECT_EQ(defaults.description(), "²³Na/³⁹K");
    // Styled: both sides' styled formulas around a plain slash.
    const Support::AttributedText::Color red{1, 0, 0, 1};
    const auto styled = defaults.attributedDescription(red, 10);
    EXPECT_EQ(styled.string(), "23Na/39K");
    const auto slash = std::find_if(styled.runs.begin(), styled.runs.end(), [](const auto& r) { return r.text == "/"; });
    ASSERT_NE(slash, styled.runs.end());
    EXPECT_EQ(*slash, (Support::AttributedText::Run{"/", 10, 0, red, 0}));
    auto unknownSide = defaults;
    // A side with an unknown structure shows its descriptive text in the styled form, with no
    // formula parsing.
    unknownSide.lower = LineTypeRatio::fromFormulas("", "").lower;
    unknownSide.lower.descriptiveString = "dust";
    EXPECT_EQ(unknownSide.attributedDescription(red, 10).string(), "23Na/dust");
    auto j = nlohmann::json::parse(Support::JSONEncoder().encode(defaults));
    EXPECT_EQ(Support::JSONDecoder().decode<LineTypeRatio>(j.dump()).id, defaults.id);
    j.erase("id");
    // A missing id is replaced by a new one at each read, which lets a and b differ in id and
    // still be equal.
    const auto a = Support::JSONDecoder().decode<LineTypeRatio>(j.dump());
    const auto b = Support::JSONDecoder().decode<LineTypeRatio>(j.dump());
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a, b); // the same line types
    j.erase("lower");
    EXPECT_THROW(Support::JSONDecoder().decode<LineTypeRatio>(j.dump()), Support::DecodingError);

    LineTypeRatio swapped{Support::UUID(), defaults.lower, defaults.upper};
    EXPECT_NE(swapped, defaults);
    LineTypeRatio changed = defaults;
    changed.upper = LineType::carbon12();
    EXPECT_EQ(changed, defaults); // same id

    const struct {
        LineTypeRatio ratio;
        bool isotopes;
    } cases[] = {
        {LineTypeRatio::sodiumPotassium(), false},
        {LineTypeRatio::fromFormulas("!U12!NC", "!U13!NC"), true},
        {LineTypeRatio::fromFormulas("!U16!NOH", "!U16!NO"), false},
        {LineTypeRatio::fromFormulas("", "!U13!NC"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ratio.isIsotopeRatio(), c.isotopes) << c.ratio.description();
        EXPECT_EQ(c.ratio.abundanceRatio().has_value(), c.isotopes);
    }
    const auto carbon = LineTypeRatio::fromFormulas("!U12!NC", "!U13!NC");
    // A tolerance of 0 asks for exactly this quotient, upper over lower.
    EXPECT_NEAR(*carbon.abundanceRatio(), carbon.upper.abundance / carbon.lower.abundance, 0);
    auto zero = carbon;
    // Division by a zero abundance gives infinity, not a missing value: the pair still counts as
    // an isotope ratio.
    zero.lower.abundance = 0;
    EXPECT_TRUE(std::isinf(*zero.abundanceRatio()));
    EXPECT_TRUE(LineTypeRatio::fromFormulas("", "!U13!NC").upper.unknownStructure);
    EXPECT_NE(LineTypeRatio::fromFormulas("!U23!NNa", "!U39!NK"), LineTypeRatio::sodiumPotassium());

    // Two entries share an id, and just the first is replaced. Afterwards neither an unknown id
    // nor an empty replacement changes the list, so list[1] is still carbon.
    std::vector<LineTypeRatio> list{carbon, carbon, defaults};
    EXPECT_EQ(firstRatio(list, carbon.id), &list[0]);
    replaceRatio(list, carbon.id, std::optional(defaults));
    EXPECT_EQ(list[0].id, defaults.id);
    EXPECT_EQ(list[1].id, carbon.id);
    replaceRatio(list, Support::UUID(), std::optional(carbon));
    replaceRatio(list, carbon.id, std::nullopt);
    EXPECT_EQ(list[1].id, carbon.id);
}
