// The rows of the auxiliary waveform editor's tables: a parameter row edits
// its shared parameter in place, announcing each edit before it and calling
// its refresh once after it; a grid row is identified by its grid.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InstrumentsUI/auxiliary/ParameterInfoTableRow.hpp"

using namespace InstrumentsUI;
using Row = ParameterInfoTableRow;

// Runs each setter on a fresh parameter and records the willChange signal and the refresh callback
// in one list, which shows their order. The condition of a case must be false when the change is
// announced and true afterwards, so each case has to make a real change.
TEST(ParameterInfoTableRow, EachSetterAnnouncesBeforeAndRefreshesAfter) {
    struct Case {
        const char* what;
        std::function<void(Row&)> set;
        std::function<bool(const NumericalMethods::ParameterInfo&)> holds;
    };
    // The name case goes from no name to an empty one: these differ in the parameter, though the
    // row reads both as "".
    const Case cases[] = {
        {"name", [](Row& r) { r.setName(""); }, [](const auto& p) { return p.name() == std::string(); }},
        {"value", [](Row& r) { r.setValue(2.5); }, [](const auto& p) { return p.value() == 2.5; }},
        {"fixed", [](Row& r) { r.setFixed(true); }, [](const auto& p) { return p.fixed(); }},
        {"left limited", [](Row& r) { r.setLeftLimited(true); },
         [](const auto& p) { return p.limited() == std::array<bool, 2>{true, true}; }},
        {"left limit", [](Row& r) { r.setLeftLimit(-1); },
         [](const auto& p) { return p.limits() == std::array<double, 2>{-1, 9}; }},
        {"right limited", [](Row& r) { r.setRightLimited(false); },
         [](const auto& p) { return p.limited() == std::array<bool, 2>{false, false}; }},
        {"right limit", [](Row& r) { r.setRightLimit(7); },
         [](const auto& p) { return p.limits() == std::array<double, 2>{1, 7}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto info = NumericalMethods::ParameterInfo::make();
        // Unequal starting values show which side a setter touches: from {1, 9}, a left limit of
        // -1 must give {-1, 9} and a right limit of 7 must give {1, 7}.
        info->setLimited({false, true});
        info->setLimits({1, 9});
        std::vector<std::string> order;
        Row row(info, [&] { order.push_back("refresh"); });
        QObject::connect(&row, &TableRow::willChange, [&] {
            order.push_back("willChange");
            EXPECT_FALSE(c.holds(*info)) << "announced before the parameter changes";
        });
        c.set(row);
        // Comparing the whole list also proves that each came exactly once.
        EXPECT_EQ(order, (std::vector<std::string>{"willChange", "refresh"}));
        EXPECT_TRUE(c.holds(*info));
    }
}

TEST(ParameterInfoTableRow, RowsOfOneParameterShareIt) {
    auto info = NumericalMethods::ParameterInfo::make();
    // The refresh functions are empty, and setting a value must work without one.
    Row first(info, {}), second(info, {});
    EXPECT_EQ(first.id(), second.id());
    EXPECT_EQ(first.name(), "") << "an absent name reads as empty";
    first.setValue(4);
    EXPECT_EQ(second.value(), 4);
}

TEST(GridDefinitionTableRow, IsIdentifiedByItsGrid) {
    Instruments::GridDefinition grid;
    auto row = GridDefinitionTableRow::make(grid);
    const auto id = row->id();
    grid.name = "G1";
    row->setDefinition(grid);
    EXPECT_EQ(row->id(), id);
    // Another default grid has an id of its own, so the row's id changes with it, while the new
    // name above left it alone.
    row->setDefinition(Instruments::GridDefinition());
    EXPECT_NE(row->id(), id);
}
