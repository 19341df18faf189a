/*
 * Checks how command history entries become table rows, and how a table of those rows is searched,
 * filtered and sorted. Each test builds entries with entry(), turns them into rows through
 * CommandHistoryRow::rows, and compares the outcome by accepted count or row index. The accepted
 * count thus serves as the label of a row, so it should differ between the entries of one test.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/commands/CommandHistoryRow.hpp"
#include "app/commands/CommandHistoryTable.hpp"

using namespace Corvale;

namespace {

// Derives the other counts from accepted: executed is one less, rejected is 1 for each entry. The
// overflow flag of accepted turns on above 100, so 100 gives false and 104 gives true.
CommandHistoryEntry entry(double time, int64_t accepted, std::shared_ptr<const PacketDecoder::InstrumentCommand> command = nullptr) {
    CommandHistoryEntry e;
    e.generationTime = time;
    e.generationDate = Support::Date(time);
    e.acceptedCount = accepted;
    e.acceptedCountOverflow = accepted > 100;
    e.executedCount = accepted - 1;
    e.rejectedCount = 1;
    e.rejectedCountOverflow = true;
    e.command = std::move(command);
    return e;
}

std::shared_ptr<const PacketDecoder::InstrumentCommand> command(std::string name, std::optional<std::string> alias) {
    return std::make_shared<PacketDecoder::TavoCommand>(std::move(name), std::move(alias), 1, "cmd",
                                                        std::vector<PacketDecoder::InstrumentCommandArgument>{}, "");
}

std::vector<int64_t> accepted(const std::vector<CommandHistoryRow>& rows) {
    std::vector<int64_t> counts;
    for (const auto& row : rows) counts.push_back(row.acceptedCount);
    return counts;
}

} // namespace

TEST(CommandHistoryRow, RowsFollowTheHistoryInAscendingTime) {
    EXPECT_TRUE(CommandHistoryRow::rows({}).empty());
    const auto set = command("SET_MODE", "SM");
    const std::vector<CommandHistoryEntry> history{entry(30, 1, set), entry(10, 2), entry(30, 3), entry(10, 104)};
    const auto rows = CommandHistoryRow::rows(history);
    // Equal generation times keep the history's order.
    EXPECT_EQ(accepted(rows), (std::vector<int64_t>{2, 104, 1, 3}));
    // Sorted, the times are 10, 10, 30, 30, so index 2 is the first entry of the history, with
    // accepted 1 and executed 0.
    const auto& first = rows[2];
    EXPECT_EQ(first.instrumentTime, 30);
    EXPECT_EQ(first.instrumentDate, Support::Date(30));
    EXPECT_EQ(first.command, set);
    EXPECT_EQ(first.executedCount, 0);
    EXPECT_TRUE(first.rejectedCountOverflow);
    EXPECT_TRUE(rows[1].acceptedCountOverflow);
    EXPECT_FALSE(rows[0].acceptedCountOverflow);

    // Every update makes new identities.
    const auto again = CommandHistoryRow::rows(history);
    std::set<Support::UUID> ids;
    for (const auto* list : {&rows, &again})
        for (const auto& row : *list) ids.insert(row.id);
    EXPECT_EQ(ids.size(), 8u);
}

TEST(CommandHistoryTable, SearchKeepsCommandAliasOrNameAndFilterKeepsKnownCommands) {
    const std::vector<CommandHistoryEntry> history{entry(1, 1, command("SET_MODE", "SM")), entry(2, 2),
                                                   entry(3, 3, command("RESET", std::nullopt)),
                                                   entry(4, 4, command("PING", "Ping"))};
    const auto rows = CommandHistoryRow::rows(history);
    struct Case {
        std::string search;
        bool filtering;
        std::vector<uint32_t> shown;
    };
    // The numbers in shown are indexes into rows. Row 1 has no command, so a non-empty search or
    // the filter drops it. MODE finds row 0 by name although its alias is SM; ping finds nothing,
    // as case counts and row 3 has only PING and Ping.
    const Case cases[] = {
        {"", false, {0, 1, 2, 3}}, {"", true, {0, 2, 3}},   {"SM", false, {0}},      {"MODE", false, {0}},
        {"RESET", false, {2}},     {"E", false, {0, 2}},    {"ping", false, {}},    {"P", true, {3}},
        {"sm", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search + (c.filtering ? " filtering" : ""));
        EXPECT_EQ(CommandHistoryTable::filteredRows(rows, c.search, c.filtering), c.shown);
    }
}

TEST(CommandHistoryTable, SortsByTimeAndCounts) {
    auto rows = CommandHistoryRow::rows({entry(1, 5), entry(2, 3), entry(3, 9)});
    using Key = CommandHistoryTable::SortKey;
    CommandHistoryTable::sort(rows, {{Key::acceptedCount, true}});
    EXPECT_EQ(accepted(rows), (std::vector<int64_t>{3, 5, 9}));
    CommandHistoryTable::sort(rows, {{Key::instrumentTime, false}});
    EXPECT_EQ(accepted(rows), (std::vector<int64_t>{9, 3, 5}));
    // The rejected counts are all 1, so the second key decides: executed 8, 4, 2 in descending
    // order gives accepted 9, 5, 3.
    CommandHistoryTable::sort(rows, {{Key::rejectedCount, true}, {Key::executedCount, false}});
    EXPECT_EQ(accepted(rows), (std::vector<int64_t>{9, 5, 3}));
}
