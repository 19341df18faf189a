/*
 * Checks two separate things: the splitting of marked-up text into runs with a font and a baseline
 * offset, and a queue that shows sheets one after another.
 */
#include <gtest/gtest.h>

#include "viewkit/text/SubSuperScriptText.hpp"
#include "viewkit/windows/SheetCoordinator.hpp"

using ViewKit::SubSuperScriptRun;
using Font = SubSuperScriptRun::Font;

TEST(SubSuperScriptText, Runs) {
    // The offset is passed in: a subscript gets -4 and a superscript +4, while the other runs stay
    // at 0.
    const double b = 4;
    const struct {
        QString input;
        std::vector<SubSuperScriptRun> runs;
    } cases[] = {
        {"H_{2}O", {{"H", Font::environment, 0}, {"2", Font::script, -b}, {"O", Font::body, 0}}},
        {"Fe^{3+}", {{"Fe", Font::environment, 0}, {"3+", Font::script, b}, {"", Font::body, 0}}},
        {"CO_{2}^{-}",
         {{"CO", Font::environment, 0}, {"2", Font::script, -b}, {"", Font::environment, 0}, {"-", Font::script, b},
          {"", Font::body, 0}}},
        {"H_2O", {{"H", Font::environment, 0}, {"_", Font::body, 0}, {"2O", Font::body, 0}}},
        {"m_2", {{"m", Font::environment, 0}, {"_2", Font::body, 0}}},
        {"x^", {{"x", Font::environment, 0}, {"^", Font::body, 0}}},
        {"x^{a{b}c}", {{"x", Font::environment, 0}, {"a{b", Font::script, b}, {"c}", Font::body, 0}}},
        {"x^{2", {}},
        {"plain words", {{"plain words", Font::body, 0}}},
        {"", {{"", Font::body, 0}}},
        {"a^{}b", {{"a", Font::environment, 0}, {"", Font::script, b}, {"b", Font::body, 0}}},
        {"__{1}", {{"", Font::environment, 0}, {"_", Font::body, 0}, {"", Font::environment, 0}, {"1", Font::script, -b},
                   {"", Font::body, 0}}},
        {"\u00e9_\u00e9", {{"\u00e9", Font::environment, 0}, {"_\u00e9", Font::body, 0}}},
    };
    // In "H_{2}O" the "H" before the marker gets the environment font, the "2" the script font at
    // -4 and the rest the body font. The first closing brace ends a script, so "x^{a{b}c}" raises
    // "a{b" and leaves "c}". An unclosed brace, as in "x^{2", yields no runs at all, not even the
    // "x".
    for (const auto& c : cases) EXPECT_EQ(ViewKit::subSuperScriptRuns(c.input, b), c.runs) << c.input.toStdString();
}

TEST(SheetCoordinator, ShowsQueuedSheetsInOrder) {
    ViewKit::SheetCoordinator<int> sheets;
    std::vector<std::optional<int>> shown;
    sheets.onChange([&](const std::optional<int>& s) { shown.push_back(s); });
    sheets.sheetDismissed(); // empty queue: nothing
    sheets.presentSheet(1);
    sheets.presentSheet(2);
    // A duplicate is queued like any other sheet and gets its own turn and its own notification,
    // though the value stays 2.
    sheets.presentSheet(2);
    EXPECT_EQ(sheets.currentSheet(), 1);
    sheets.sheetDismissed();
    EXPECT_EQ(sheets.currentSheet(), 2);
    sheets.sheetDismissed();
    EXPECT_EQ(sheets.currentSheet(), 2);
    // With nothing left to show, the last dismissal keeps the current sheet and notifies nobody.
    sheets.sheetDismissed();
    EXPECT_TRUE(sheets.sheetStack().empty());
    EXPECT_EQ(sheets.currentSheet(), 2); // clearing is the presenter's part
    sheets.setCurrentSheet(std::nullopt);
    // As no sheet is current, this one is shown at once instead of waiting for a dismissal.
    sheets.presentSheet(3);
    EXPECT_EQ(sheets.currentSheet(), 3);
    EXPECT_EQ(shown, (std::vector<std::optional<int>>{1, 2, 2, std::nullopt, 3}));
}
