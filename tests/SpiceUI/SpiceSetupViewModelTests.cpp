// The editing model: what each edit publishes, when, and what it selects.

#include <gtest/gtest.h>

#include <functional>

#include <QSignalSpy>

#include "SpiceUI/SpiceSetupViewModel.hpp"

using Spice::SpiceObject;
using Spice::SpiceSetup;
using SpiceUI::SpiceSetupViewModel;
using Path = std::filesystem::path;
using Changed = SpiceSetupViewModel::Changed;
using Case = Changed::Case;

namespace {

// One spacecraft, three SPK kernels and nothing else, with the meta kernel switched off. The edit
// cases index SPK rows 0 to 2 and rely on the PCK and CK lists starting empty, so another kernel
// here changes their expected values.
SpiceSetup individual() {
    return SpiceSetup(std::nullopt, SpiceObject::tavoHost, std::nullopt, std::nullopt,
                      {Path("/k/a.bsp"), Path("/k/b.bsp"), Path("/k/c.bsp")}, {}, {}, {}, {}, std::nullopt, false,
                      std::nullopt, false);
}

// Unpacks the signal's single argument from each recorded emission, in the order of emission, so a
// whole run can be compared with a list of expected changes.
std::vector<Changed> received(const QSignalSpy& spy) {
    std::vector<Changed> changes;
    for (const auto& arguments : spy)
        changes.push_back(arguments.at(0).value<Changed>());
    return changes;
}

} // namespace

TEST(SpiceSetupViewModel, PublishesEachEditAsOneChange) {
    struct EditCase {
        const char* name;
        std::function<void(SpiceSetupViewModel&)> edit;
        bool debounced;                // published 0.05 s later, not at once
        std::vector<Changed> expected; // nothing when empty
        // The empty default lets a row leave the check out; the loop calls it only when it is set.
        std::function<void(const SpiceSetupViewModel&)> check = {};
    };
    // Rows are compared by id because a reload of the same record gives equal names and paths.
    const auto rowIds = [](const SpiceSetupViewModel::Rows& rows) {
        std::vector<Support::UUID> ids;
        for (const auto& row : rows)
            ids.push_back(row.id);
        return ids;
    };
    // Debounced rows expect at most one change, since the loop waits for a single emission. The
    // name checks also fix how a path is shown: the text before the first dot, so a.b.tls becomes
    // "a".
    const EditCase cases[] = {
        {"a meta kernel chosen",
         [](auto& m) { m.setMetaKernel(Path("/k/x.tm")); },
         true,
         {{Case::metaKernel, std::optional(Path("/k/x.tm"))}},
         [](const auto& m) { EXPECT_EQ(m.metaKernelName, "x"); }},
        {"the first SCLK kernel",
         [](auto& m) { m.setSclkKernel(Path("/k/clock.tsc")); },
         true,
         {{Case::sclkKernel, std::optional(Path("/k/clock.tsc"))}}},
        {"the first leap seconds kernel",
         [](auto& m) { m.setLeapSecondKernel(Path("/k/a.b.tls")); },
         true,
         {{Case::leapSecondKernel, std::optional(Path("/k/a.b.tls"))}},
         [](const auto& m) { EXPECT_EQ(m.leapSecondKernelName, "a"); }},
        {"a cancelled choice",
         [](auto& m) { m.setSclkKernel(std::nullopt); },
         true,
         {},
         [](const auto& m) { EXPECT_TRUE(m.sclkKernelName.isEmpty()); }},
        {"the switch on and off again",
         [](auto& m) {
             // The burst ends on false, the value already loaded, and false is still published:
             // the last value of a burst goes out without being compared with the record.
             m.setUseMetaKernel(true);
             m.setUseMetaKernel(false);
         },
         true,
         {{Case::useMetaKernel, false}}},
        {"the same spacecraft twice",
         [](auto& m) {
             m.setSpacecraft(SpiceObject::rumaHost);
             m.setSpacecraft(SpiceObject::rumaHost);
         },
         true,
         {{Case::spacecraft, SpiceObject(SpiceObject::rumaHost)}}},
        {"update alone", [](auto& m) { m.update(individual()); }, true, {}},
        {"a PCK added twice",
         [](auto& m) {
             // List edits go out at once, one change per call, and each change carries the whole
             // list instead of the added path. Equal paths are kept as separate rows.
             m.addPckKernel(Path("/k/p.tpc"));
             m.addPckKernel(Path("/k/p.tpc"));
         },
         false,
         {{Case::pcKernels, std::vector{Path("/k/p.tpc")}},
          {Case::pcKernels, std::vector{Path("/k/p.tpc"), Path("/k/p.tpc")}}},
         [](const auto& m) {
             // Stops here if a row is missing, because the next line indexes row 1. Both rows have
             // the same path, so only the id shows that the newer one is selected.
             ASSERT_EQ(m.pckKernels().size(), 2u);
             EXPECT_EQ(m.selectedPckKernel(), m.pckKernels()[1].id);
         }},
        {"a cancelled add", [](auto& m) { m.addCkKernel(std::nullopt); }, false, {}},
        {"the middle of three removed",
         [&](auto& m) {
             // Rows a, b, c lose index 1. The selection stays at that index, which now holds c.
             m.setSelectedSpkKernel(m.spkKernels()[1].id);
             m.removeSelectedSpkKernel();
         },
         false,
         {{Case::spKernels, std::vector{Path("/k/a.bsp"), Path("/k/c.bsp")}}},
         [](const auto& m) { EXPECT_EQ(m.selectedSpkKernel(), m.spkKernels()[1].id) << "the third"; }},
        {"the last of three removed",
         [&](auto& m) {
             // Index 2 no longer exists after this removal, so the selection falls back to the new
             // last row, b at index 1.
             m.setSelectedSpkKernel(m.spkKernels()[2].id);
             m.removeSelectedSpkKernel();
         },
         false,
         {{Case::spKernels, std::vector{Path("/k/a.bsp"), Path("/k/b.bsp")}}},
         [](const auto& m) { EXPECT_EQ(m.selectedSpkKernel(), m.spkKernels()[1].id) << "the second"; }},
        {"the only row removed",
         [](auto& m) {
             // Adding selects the new row, so the removal needs no selection of its own. Emptying
             // the list is published too, as a change with an empty vector.
             m.addCkKernel(Path("/k/c.bc"));
             m.removeSelectedCkKernel();
         },
         false,
         {{Case::cKernels, std::vector{Path("/k/c.bc")}}, {Case::cKernels, std::vector<Path>{}}},
         [](const auto& m) { EXPECT_FALSE(m.selectedCkKernel()); }},
        {"remove without a selection", [](auto& m) { m.removeSelectedCkKernel(); }, false, {}},
        {"remove of a row no longer there",
         [](auto& m) {
             // An id that belongs to no row: the removal must neither publish nor fall back to
             // another row.
             m.setSelectedSpkKernel(Support::UUID());
             m.removeSelectedSpkKernel();
         },
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpiceSetupViewModel model;
        model.update(individual());
        // Taken before the edit, for the row that reloads the same record and must end with
        // different ids.
        const auto before = rowIds(model.spkKernels());
        // Connected after the load, so that only the edit itself is counted.
        QSignalSpy spy(&model, &SpiceSetupViewModel::spiceSetupChanged);
        c.edit(model);
        if (c.debounced) {
            EXPECT_TRUE(spy.isEmpty()) << "nothing at once";
            // A published value comes within the debounce; waiting for nothing
            // to come is bounded by a second burst whose value must follow.
            if (!c.expected.empty()) {
                // Returns at the first emission, or false after five seconds, so a slow machine
                // costs time but does not fail the test.
                EXPECT_TRUE(spy.wait(5000));
            } else {
                // The marker edit reaches both spies. Exactly one entry in the first spy means the
                // edit under test stayed silent; with the marker's entry removed, the list is
                // empty, as expected. A late value would make the size 2.
                QSignalSpy marker(&model, &SpiceSetupViewModel::spiceSetupChanged);
                model.setArticulationKernel(Path("/k/marker.txt"));
                ASSERT_TRUE(marker.wait(5000));
                ASSERT_EQ(spy.size(), 1);
                spy.removeLast();
            }
        }
        EXPECT_EQ(received(spy), c.expected);
        if (c.check) c.check(model);
        // The conversion to std::string compares the text; two plain char pointers would be
        // compared by address.
        if (c.name == std::string("update alone")) EXPECT_NE(rowIds(model.spkKernels()), before) << "new rows";
    }
}

TEST(SpiceSetupViewModel, ReloadMakesNewRowsAndSelectsEachFirstRow) {
    SpiceSetupViewModel model;
    auto setup = individual();
    // Gives two lists a first row to select, while the CK list stays empty and must therefore have
    // no selection.
    setup.pcKernels = {Path("/k/p.tpc")};
    model.update(setup);
    EXPECT_EQ(model.selectedSpkKernel(), model.spkKernels()[0].id);
    EXPECT_EQ(model.selectedPckKernel(), model.pckKernels()[0].id);
    EXPECT_FALSE(model.selectedCkKernel());
    EXPECT_EQ(model.spkKernels()[2].name, "c");
    const auto first = model.spkKernels()[0].id;
    // Loading an equal record still replaces the ids, so an id kept from before an update no
    // longer finds its row.
    model.update(setup);
    EXPECT_NE(model.spkKernels()[0].id, first);

    // Applying the published values gives the edited record.
    QSignalSpy spy(&model, &SpiceSetupViewModel::spiceSetupChanged);
    // The spacecraft is debounced and the added kernel is not, so the kernel is already recorded
    // when the wait starts. The wait then ends with the spacecraft's change, and both are applied
    // in the order they were published.
    model.setSpacecraft(SpiceObject::qorHost);
    model.addCkKernel(Path("/k/c.bc"));
    ASSERT_TRUE(spy.wait(5000));
    for (const auto& change : received(spy))
        change.apply(setup);
    EXPECT_EQ(setup.spacecraft.value(), SpiceObject::qorHost);
    EXPECT_EQ(setup.cKernels, std::vector{Path("/k/c.bc")});
}
