/*
 * Checks the dialog model that composes an ordered selection of channels. The selection drives the
 * rest: the rows mirror it, with labels and colours taken from the configurations, and the offered
 * channels are those not selected. A table of edit steps is replayed on fresh models to check that
 * selection, rows and selected row still agree afterwards.
 */
#include <gtest/gtest.h>

#include "app/trends/HKTrendsComposerDialogModel.hpp"

using namespace Corvale;

namespace {

std::vector<HKChannel> channels(const std::vector<std::string>& keys) {
    std::vector<HKChannel> list;
    for (const auto& key : keys) {
        HKChannel channel;
        channel.key = key;
        list.push_back(channel);
    }
    return list;
}

// Joins without a separator, which is unambiguous only because the keys in these tests are single
// letters.
std::string joined(const std::vector<std::string>& keys) {
    std::string text;
    for (const auto& key : keys) text += key;
    return text;
}

} // namespace

TEST(HKTrendsComposerDialogModel, RowsComeFromTheSelectionAndConfigurations) {
    HKChannelConfigs configs;
    // Only B has a configuration, so A and C show the fallback: the key as label and no colour.
    configs["B"] = HKChannelConfig{"B", "Bus voltage", {0.1, 0.2, 0.3, 1}, {}};
    const HKTrendsComposerDialogModel model({"A", "B", "C"}, channels({"A", "B", "C", "D"}), configs);
    ASSERT_EQ(model.rows().size(), 3u);
    EXPECT_EQ(joined(HKTrendsComposerDialogModel::keys(model.rows())), "ABC");
    EXPECT_EQ(model.selectedRowID(), "A");
    EXPECT_EQ(model.rows()[0].label, "A");
    EXPECT_FALSE(model.rows()[0].color);
    EXPECT_EQ(model.rows()[1].label, "Bus voltage");
    EXPECT_EQ(model.rows()[1].color, (CodableRGBAColor{0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(model.label("B"), "Bus voltage");
    EXPECT_EQ(model.label("Z"), "Z");
    // Four channels less the three selected leaves D.
    EXPECT_EQ(model.offeredChannels().size(), 1u);

    const HKTrendsComposerDialogModel empty({}, channels({"A"}), {});
    EXPECT_TRUE(empty.rows().empty());
    EXPECT_FALSE(empty.selectedRowID());
    EXPECT_TRUE(HKTrendsComposerDialogModel::keys({}).empty());
}

TEST(HKTrendsComposerDialogModel, EditsKeepSelectionAndRowsTogether) {
    struct Step {
        enum { add, remove, move, select } kind;
        std::string key;
        std::set<size_t> offsets = {};
        // Counts positions in the list before the move, and the dragged rows land in front of that
        // position. Moving offset 0 of ABCD to 3 puts A before D and gives BCAD; offsets 0 and 2
        // to 4 give BDAC, keeping their order.
        size_t target = 0;
    };
    struct Case {
        const char* name;
        std::vector<std::string> start;
        std::vector<Step> steps;
        std::string keys;
        std::optional<std::string> selected;
    };
    // Adding inserts after the selected row and selects the new one. Removing selects the row that
    // moves into the gap, or the new last row if there is none, even when another row was
    // selected: taking B from ABC with A selected ends on C. Moving keeps the selected key, not
    // its position, and unknown keys change nothing.
    const Case cases[] = {
        {"add to an empty list", {}, {{Step::add, "E"}}, "E", "E"},
        {"add after the second of four", {"A", "B", "C", "D"}, {{Step::select, "B"}, {Step::add, "E"}}, "ABECD", "E"},
        {"remove a middle row", {"A", "B", "C"}, {{Step::select, "B"}, {Step::remove, "B"}}, "AC", "C"},
        {"remove the last row", {"A", "B", "C"}, {{Step::select, "C"}, {Step::remove, "C"}}, "AB", "B"},
        {"remove the only row", {"A"}, {{Step::remove, "A"}}, "", std::nullopt},
        {"remove an unknown key", {"A", "B"}, {{Step::remove, "Z"}}, "AB", "A"},
        {"remove an unselected row", {"A", "B", "C"}, {{Step::remove, "B"}}, "AC", "C"},
        {"select an unknown key", {"A", "B"}, {{Step::select, "Z"}}, "AB", "A"},
        {"drag the first of four to 3", {"A", "B", "C", "D"}, {{Step::select, "A"}, {Step::move, "", {0}, 3}}, "BCAD", "A"},
        {"drag two to the end", {"A", "B", "C", "D"}, {{Step::select, "C"}, {Step::move, "", {0, 2}, 4}}, "BDAC", "C"},
        {"drag the last to the front", {"A", "B", "C"}, {{Step::move, "", {2}, 0}}, "CAB", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HKTrendsComposerDialogModel model(c.start, channels({"A", "B", "C", "D", "E"}), {});
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case Step::add: model.add(step.key); break;
            case Step::remove: model.remove(step.key); break;
            case Step::move: model.move(step.offsets, step.target); break;
            case Step::select: model.select(step.key); break;
            }
        }
        EXPECT_EQ(joined(model.selection()), c.keys);
        EXPECT_EQ(joined(HKTrendsComposerDialogModel::keys(model.rows())), c.keys);
        EXPECT_EQ(model.selectedRowID(), c.selected);
    }
    HKTrendsComposerDialogModel model({"A"}, channels({"A", "B"}), {});
    // No key means nothing to remove, even though A is the selected row.
    model.remove(std::nullopt);
    EXPECT_EQ(joined(model.selection()), "A");
    model.add("B");
    EXPECT_TRUE(model.offeredChannels().empty());
    model.remove("A");
    // Removing a channel puts it back among the offered ones.
    ASSERT_EQ(model.offeredChannels().size(), 1u);
    EXPECT_EQ(model.offeredChannels()[0].key, "A");
}
