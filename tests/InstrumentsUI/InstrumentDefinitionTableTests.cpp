/*
 * Exercises the tables of electrodes, gain stages, auxiliary waveforms, artefacts and orbit
 * observables that the instrument view model edits. The tests start from freshModel(), change rows
 * through the model's add, update and remove calls, and look at the rows, the selection and two
 * levels of change marks: instrumentDidChange for the whole instrument and the flags in
 * instrumentChanges() for single tables. Where a mark is measured, it is cleared after the setup,
 * so that only the step under test can raise it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"

using namespace InstrumentsUI;
using Instruments::AuxiliaryChannel;
using Instruments::ElectrodeDefinition;
using Instruments::GainStageDefinition;
using Instruments::WaveformDefinition;
using VM = InstrumentViewModel;

namespace {

// There is no identifier to load by; update() hands the model a newly made spectrometer instead.
// Its tables start empty, which the row counts and proposed numbers below rely on.
std::unique_ptr<VM> freshModel() {
    auto m = std::make_unique<VM>(std::nullopt, false, ViewKit::Binding<bool>::constant(true));
    m->update(Instruments::Spectrometer::make());
    return m;
}

// The index is one below the id, the same relation that newElectrodeDefinition() proposes for an
// empty table, id 1 with index 0.
ElectrodeDefinition electrode(int64_t id) {
    return ElectrodeDefinition(id, std::nullopt, id - 1, "E", "E", "S", "V", Instruments::ElectrodeType::other);
}

// Removal on a table of three rows, and who is selected afterwards.
struct RemoveCase {
    const char* what;
    int remove; // row position, or -1 for a uuid not in the table
    int rowsBefore;
    int selectedAfter; // row position before removal; -1 for none; -2 for the selection kept
};
// Row 0 is selected before each removal. Removing row 1 selects the row after it, 2; removing row
// 2 leaves none after it, so the selection goes round to row 0. A uuid that isn't found leaves the
// selection as it was.
const RemoveCase removeCases[] = {
    {"middle of three", 1, 3, 2},
    {"last of three", 2, 3, 0},
    {"the only row", 0, 1, -1},
    {"unknown uuid", -1, 3, -2},
};

} // namespace

TEST(InstrumentDefinitionTables, RemovingSelectsTheNextRow) {
    for (const auto& c : removeCases) {
        const auto m = freshModel();
        std::vector<Support::UUID> ids;
        for (int i = 0; i < c.rowsBefore; ++i)
            ids.push_back(*m->addElectrodeDefinition(electrode(i + 1)));
        // Adding an electrode doesn't select it, so the starting selection is set by hand.
        m->electrodeDefinitionID.set(ids.front());
        m->instrumentDidChange.set(false);
        const auto gone = c.remove >= 0 ? ids[size_t(c.remove)] : Support::UUID();
        const auto selected = m->removeElectrodeDefinition(gone);
        // Positions count rows as they were before the removal. They are looked up in ids, which
        // keeps the old order, and not in the table, where later rows have moved up.
        const auto expected = c.selectedAfter == -2   ? std::optional(ids.front())
                              : c.selectedAfter == -1 ? std::nullopt
                                                      : std::optional(ids[size_t(c.selectedAfter)]);
        EXPECT_EQ(selected, expected) << c.what;
        EXPECT_EQ(m->electrodeDefinitionID(), expected) << c.what;
        // The comparison counts as 1 when a row goes and as 0 otherwise: three rows become two, or
        // stay three for the unknown uuid.
        EXPECT_EQ(m->electrodeDefinitions().size(), size_t(c.rowsBefore - (c.remove >= 0))) << c.what;
        EXPECT_EQ(m->instrumentDidChange(), c.remove >= 0) << c.what;
        EXPECT_EQ(m->instrumentChanges().electrodeDefinitionsDidChange, c.remove >= 0) << c.what;
    }
}

// Gain stages differ from electrodes at the end of the table, where the selection moves back one
// row and not round to the first. With stages 1, 2 and 3, removing 3 selects 2; removing 1 then
// gives 2 again, as the row that follows it.
TEST(InstrumentDefinitionTables, RemovingTheLastGainStageSelectsTheOneBeforeIt) {
    const auto m = freshModel();
    std::vector<Support::UUID> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(*m->addGainStageDefinition(m->newGainStageDefinition()));
    EXPECT_EQ(m->gainStageDefinitionID(), std::optional(ids[2])); // adding selects
    EXPECT_EQ(m->removeGainStageDefinition(ids[2]), std::optional(ids[1]));
    EXPECT_EQ(m->removeGainStageDefinition(ids[0]), std::optional(ids[1]));
    EXPECT_TRUE(m->instrumentChanges().sensorDefinitionsDidChange);
    // Removal doesn't renumber: stage 2 keeps its number although it is now the first row.
    EXPECT_EQ(m->gainStageDefinitions().front()->definition().nr, 2);
}

// Runs one action per case on a fresh model and compares all six flags, so a flag raised without
// need fails just like a missing one. An empty list means that the action finds no row and must
// leave instrumentDidChange alone too.
TEST(InstrumentDefinitionTables, EachKindRaisesItsFlags) {
    using Flags = std::vector<bool InstrumentChanges::*>;
    struct FlagCase {
        const char* what;
        std::function<void(VM&)> prepare, act;
        Flags flags;
    };
    const auto artefact = std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "A", 1e-6, 2e-6, 0.0f);
    const FlagCase cases[] = {
        {"artefact added",
         {},
         [&](VM& m) { m.addArtefactDefinition(artefact); },
         {&InstrumentChanges::auxDefinitionsDidChange}},
        {"artefact replaced",
         [&](VM& m) { m.addArtefactDefinition(artefact); },
         [&](VM& m) {
             // The new definition reuses the uuid, which is how the row to replace is found; name
             // and times may differ.
             m.updateArtefactDefinition(
                 std::make_shared<Waveforms::ArtefactDefinition>(artefact->uuid(), "B", 0, 1, 0));
         },
         {&InstrumentChanges::artefactDefinitionsDidChange}},
        {"artefact removed",
         [&](VM& m) { m.addArtefactDefinition(artefact); },
         [&](VM& m) { m.removeArtefactDefinition(artefact->uuid()); },
         {&InstrumentChanges::artefactDefinitionsDidChange}},
        {"auxiliary added",
         {},
         [](VM& m) { m.addAuxiliaryDefinition(WaveformDefinition()); },
         {&InstrumentChanges::auxDefinitionsDidChange}},
        {"observable added",
         {},
         [](VM& m) { m.addOrbitObservable(); },
         {&InstrumentChanges::spiceDefinitionsDidChange}},
        {"electrode replaced, not in the table", {}, [](VM& m) { m.updateElectrodeDefinition(electrode(1)); }, {}},
        {"auxiliary removed, not in the table", {}, [](VM& m) { m.removeAuxiliaryDefinition(Support::UUID()); }, {}},
    };
    for (const auto& c : cases) {
        const auto m = freshModel();
        if (c.prepare) c.prepare(*m);
        // This must clear the single flags as well. Adding an artefact in the prepare step raises
        // auxDefinitionsDidChange, yet the replace and remove cases expect only the artefact flag
        // afterwards.
        m->instrumentDidChange.set(false);
        c.act(*m);
        EXPECT_EQ(m->instrumentDidChange(), !c.flags.empty()) << c.what;
        InstrumentChanges expected;
        for (const auto flag : c.flags)
            expected.*flag = true;
        const auto& changes = m->instrumentChanges();
        EXPECT_TRUE(changes.sensorDefinitionsDidChange == expected.sensorDefinitionsDidChange &&
                    changes.electrodeDefinitionsDidChange == expected.electrodeDefinitionsDidChange &&
                    changes.labDefinitionsDidChange == expected.labDefinitionsDidChange &&
                    changes.auxDefinitionsDidChange == expected.auxDefinitionsDidChange &&
                    changes.spiceDefinitionsDidChange == expected.spiceDefinitionsDidChange &&
                    changes.artefactDefinitionsDidChange == expected.artefactDefinitionsDidChange)
            << c.what;
    }
}

TEST(InstrumentDefinitionTables, AddingAndReplacingRows) {
    const auto m = freshModel();
    const auto first = m->addElectrodeDefinition(electrode(1));
    EXPECT_FALSE(m->electrodeDefinitionID().has_value()); // the window selects the returned uuid itself
    EXPECT_EQ(m->addElectrodeDefinition(std::nullopt), std::nullopt);
    const auto row = m->electrodeDefinitions().front();
    // The copy keeps the uuid of the row, so the update finds that row and the new row object has
    // the same id as before.
    auto edited = row->definition();
    edited.symbol = "R";
    m->updateElectrodeDefinition(edited);
    EXPECT_NE(m->electrodeDefinitions().front(), row); // a new row object
    EXPECT_EQ(m->electrodeDefinitions().front()->definition().symbol, "R");
    EXPECT_EQ(m->electrodeDefinitions().front()->id(), *first);
    EXPECT_TRUE(m->containsElectrodeDefinition(first));
    EXPECT_FALSE(m->containsElectrodeDefinition(std::nullopt));
}

// Checks what the model proposes for new rows. Id and index are continued separately: after an
// electrode with id 7 and index 2, the next template has id 8 and index 3.
TEST(InstrumentDefinitionTables, Templates) {
    const auto m = freshModel();
    const auto none = m->newElectrodeDefinition();
    EXPECT_EQ(none.id, 1);
    EXPECT_EQ(none.index, 0);
    m->addElectrodeDefinition(
        ElectrodeDefinition(7, std::nullopt, 2, "E", "E", "S", "V", Instruments::ElectrodeType::detectorV));
    const auto next = m->newElectrodeDefinition();
    EXPECT_EQ(next.id, 8);
    EXPECT_EQ(next.index, 3);
    EXPECT_NE(next.uuid, m->electrodeDefinitions().back()->id());
    EXPECT_EQ(m->newGainStageDefinition().nr, 1);

    // The first auxiliary template is in the table at once, on wf1.
    m->instrumentDidChange.set(false);
    const auto firstAux = m->newAuxiliaryDefinition();
    EXPECT_EQ(firstAux.channel, AuxiliaryChannel::wf1);
    EXPECT_TRUE(m->containsAuxiliaryDefinition(firstAux.uuid));
    // The row that comes with the first template doesn't count as an edit, unlike one added
    // through addAuxiliaryDefinition().
    EXPECT_FALSE(m->instrumentDidChange());
    struct ChannelCase {
        std::vector<AuxiliaryChannel> rows;
        AuxiliaryChannel proposed;
    };
    // Gaps aren't filled: with wf1 and wf3 in use, the proposal is wf4 and not wf2. After wf8 the
    // channels start over at wf1, and a table that contains an undefined channel leads to wf1 as
    // well.
    const ChannelCase channelCases[] = {
        {{AuxiliaryChannel::wf1, AuxiliaryChannel::wf3}, AuxiliaryChannel::wf4},
        {{AuxiliaryChannel::wf8}, AuxiliaryChannel::wf1},
        {{AuxiliaryChannel::wf2, AuxiliaryChannel::undefined}, AuxiliaryChannel::wf1},
    };
    for (const auto& c : channelCases) {
        const auto n = freshModel();
        for (const auto channel : c.rows) {
            WaveformDefinition d;
            d.channel = channel;
            n->addAuxiliaryDefinition(d);
        }
        const auto proposed = n->newAuxiliaryDefinition();
        EXPECT_EQ(proposed.channel, c.proposed);
        // Once the table has rows, a template stays out of it until it is added.
        EXPECT_FALSE(n->containsAuxiliaryDefinition(proposed.uuid));
    }

    const auto o = freshModel();
    const auto item = o->addOrbitObservable();
    EXPECT_EQ(o->orbitObservableID(), item);
    // With a row selected, the second call repeats its observable: the row gets a new uuid, but
    // item().id is the same in both. Rows can therefore be told apart by uuid only.
    const auto copy = o->addOrbitObservable();
    EXPECT_NE(copy, item);
    EXPECT_EQ(o->orbitObservables().back()->item().id, o->orbitObservables().front()->item().id);
}
