/*
 * Checks what reaches the database and which notifications go out when an instrument is saved,
 * copied to a new version, started as a new family or deleted. Saving posts the "will change"
 * names, stores, then posts the "did change" names and clears the change flags. When the store
 * fails, the second half is not posted and the edits stay marked. Many checks read the instrument
 * back from the database, so they do not depend on the model's own state.
 */
#include <gtest/gtest.h>

#include "InstrumentDatabase.hpp"

using namespace InstrumentsUI;
namespace N = Instruments::SpectrometerNotification;

namespace {

// A string_view does not turn into a string implicitly; the vector's range constructor makes the
// conversion for each name.
std::vector<std::string> names(std::initializer_list<std::string_view> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

} // namespace

TEST_F(InstrumentDatabase, SavingPostsTheNotificationsOfTheEditedGroups) {
    // The expected names are compared in order: every "will change" comes before the first "did
    // change", and the general one leads each half.
    struct SaveCase {
        const char* what;
        std::function<void(InstrumentViewModel&)> edit;
        std::vector<std::string> posted;
    };
    // The cases run in this order on the same stored instrument, so what one saves is there when
    // the next one loads.
    const SaveCase cases[] = {
        {"no group", [](InstrumentViewModel& m) { m.name.set("Renamed"); }, names({N::willChange, N::didChange})},
        {"lab and SPICE",
         [](InstrumentViewModel& m) {
             // Flipping the value makes it a real change whatever was stored.
             m.needsLabData.set(!m.needsLabData());
             m.addOrbitObservable();
         },
         names({N::willChange, N::labDefinitionsWillChange, N::spiceDefinitionsWillChange, N::didChange,
                N::labDefinitionsDidChange, N::spiceDefinitionsDidChange})},
        {"sensor and auxiliary",
         [](InstrumentViewModel& m) {
             m.sensorGain.set(3e6f);
             m.addArtefactDefinition(m.newArtefactDefinition());
         },
         names({N::willChange, N::sensorDefinitionsWillChange, N::auxDefinitionsWillChange, N::didChange,
                N::sensorDefinitionsDidChange, N::auxDefinitionsDidChange})},
    };
    for (const auto& c : cases) {
        const auto m = loaded("TAVO 2");
        c.edit(*m);
        // Made after the edits and just before save(), so it holds the names posted by the save
        // alone.
        PostedNotifications posted;
        m->save();
        EXPECT_EQ(posted.names, c.posted) << c.what;
        for (const auto& uuid : posted.uuids)
            EXPECT_EQ(uuid, std::optional(stored.at("TAVO 2"))) << c.what;
        EXPECT_FALSE(m->instrumentDidChange()) << c.what;
        EXPECT_TRUE(m->instrumentChanges().sensorDefinitionsDidChange == false) << c.what;
    }
    // The gain and artefact come from the third case, the observable from the second. Finding all
    // of them shows that a later save keeps what an earlier one stored.
    const auto saved = reread(stored.at("TAVO 2"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sensorGain.read(), 3e6f);
    EXPECT_EQ(saved->artefacts.read().size(), 1u);
    // An absent list counts as empty here, so it fails the comparison instead of being
    // dereferenced.
    EXPECT_EQ(saved->orbitObservables.read().value_or(std::vector<Spice::SpiceItem>{}).size(), 1u);
}

TEST_F(InstrumentDatabase, SavingAnEmptyObservableTableStoresAPresentEmptyList) {
    const auto m = loaded("TAVO 2");
    m->save();
    const auto items = m->spectrometer()->orbitObservables.read();
    // Separates an empty list from an absent one; the save must leave the former.
    ASSERT_TRUE(items.has_value());
    EXPECT_TRUE(items->empty());
}

TEST_F(InstrumentDatabase, AFailingStorePostsNoDidChangeAndKeepsTheEdits) {
    const auto m = loaded("TAVO 2");
    m->needsLabData.set(!m->needsLabData());
    // Refused only after loading and editing, so the save is the step that fails.
    refuseWrites();
    PostedNotifications posted;
    EXPECT_ANY_THROW(m->save());
    EXPECT_EQ(posted.names, names({N::willChange, N::labDefinitionsWillChange}));
    // The flags outlive the failure, so the same edit can still be saved by a later attempt.
    EXPECT_TRUE(m->instrumentDidChange());
    EXPECT_TRUE(m->instrumentChanges().labDefinitionsDidChange);

    // save() lets the error out, while saveInstrument() turns it into an alert.
    m->saveInstrument();
    ASSERT_TRUE(m->alert());
    EXPECT_EQ(m->alert()->title, "Failed to save Spectrometer TAVO 2");
}

TEST_F(InstrumentDatabase, SavingWithoutADatabaseIsAFailure) {
    const auto m = loaded("TAVO 2");
    m->name.set("Nowhere");
    // Taken away after the load and the edit. The save then gets as far as the first notification
    // and throws, leaving the edit marked.
    Instruments::Spectrometer::setReferenceDatabase(nullptr);
    PostedNotifications posted;
    EXPECT_ANY_THROW(m->save());
    EXPECT_EQ(posted.names, names({N::willChange}));
    EXPECT_TRUE(m->instrumentDidChange());
}

TEST_F(InstrumentDatabase, ANewVersionIsMadeFromTheEditedInstrument) {
    const auto m = loaded("TAVO 1");
    // Counted before the electrode is added: the new version must have one more than this, the
    // original exactly this many.
    const size_t electrodes = m->electrodeDefinitions().size();
    const auto added = m->addElectrodeDefinition(m->newElectrodeDefinition());
    const auto artefact = std::make_shared<Waveforms::ArtefactDefinition>(Support::UUID(), "ring", 1e-6, 2e-6, 0.0f);
    // Copied now, because the test shares the artefact object with the model and a UUID changed in
    // place would otherwise go unnoticed.
    const auto artefactID = artefact->uuid();
    m->addArtefactDefinition(artefact);
    const auto edited = m->spectrometer();
    m->newVersion();
    // The instrument the version was made from keeps its own objects.
    EXPECT_EQ(artefact->uuid(), artefactID);
    EXPECT_NE(m->spectrometer(), edited);
    ASSERT_EQ(m->artefactsDefinitions().size(), 1u);
    EXPECT_NE(m->artefactsDefinitions().front()->id(), artefactID);
    EXPECT_FALSE(m->presentAlert());
    // The number follows the highest stored version, not the one copied from: versions 1 to 4
    // exist, so a copy of version 1 becomes 5. The name gets the same number.
    EXPECT_EQ(m->selectedVersion(), 5);
    EXPECT_EQ(m->versions(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m->name(), "Tavo (sample) 5");
    EXPECT_FALSE(m->instrumentDidChange());

    const auto made = reread(m->spectrometerID());
    ASSERT_TRUE(made);
    EXPECT_NE(made->uuid.read(), stored.at("TAVO 1"));
    EXPECT_EQ(made->version.read(), 5);
    EXPECT_EQ(made->family.read(), "TAVO");
    const std::vector<Instruments::ElectrodeDefinition> madeElectrodes = made->electrodeDefinitions.read();
    ASSERT_EQ(madeElectrodes.size(), electrodes + 1);
    const auto original = reread(stored.at("TAVO 1"));
    const std::vector<Instruments::ElectrodeDefinition> originalElectrodes = original->electrodeDefinitions.read();
    // Every electrode of the copy is compared with the added one and with each original, since a
    // shared UUID would give two instruments the same definition.
    for (const auto& electrode : madeElectrodes) {
        EXPECT_NE(electrode.uuid, *added);
        for (const auto& old : originalElectrodes)
            EXPECT_NE(electrode.uuid, old.uuid);
    }
    EXPECT_NE(made->spectrumDefinition.read().uuid, original->spectrumDefinition.read().uuid);
    const std::vector<Instruments::GainStageDefinition> stages = made->dynodesDefinition.read(),
                                                        oldStages = original->dynodesDefinition.read();
    // Equal sizes are required before both lists are read with one index.
    ASSERT_EQ(stages.size(), oldStages.size());
    for (size_t i = 0; i < stages.size(); ++i)
        EXPECT_NE(stages[i].uuid(), oldStages[i].uuid());
    // The unsaved electrode went into the new version only.
    EXPECT_EQ(original->electrodeDefinitions.read().size(), electrodes);
}

TEST_F(InstrumentDatabase, AFailingNewVersionKeepsTheInstrument) {
    const auto m = loaded("TAVO 1");
    refuseWrites();
    const auto before = rows();
    m->newVersion();
    ASSERT_TRUE(m->alert());
    EXPECT_EQ(m->alert()->title, "Failed to save new instrument Tavo (sample)");
    EXPECT_EQ(rows(), before);
    // Both the model's ID and its instrument object must still carry the old UUID, so nothing of
    // the failed copy stays behind.
    EXPECT_EQ(m->spectrometerID(), stored.at("TAVO 1"));
    EXPECT_EQ(m->spectrometer()->uuid.read(), stored.at("TAVO 1"));
}

TEST_F(InstrumentDatabase, NewFamilies) {
    const auto m = loaded("TAVO 1");
    const auto before = rows();
    m->newFamily("QOR");
    ASSERT_TRUE(m->alert());
    EXPECT_EQ(m->alert()->title, "Family QOR already exist in data base!");
    // The refusal is complete in its title, so the optional message is absent.
    EXPECT_FALSE(m->alert()->message);
    EXPECT_EQ(rows(), before);

    // Cleared first, so that the next check speaks about the second family only.
    m->dismissAlert();
    m->newFamily("Lab");
    EXPECT_FALSE(m->presentAlert());
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(m->selectedFamily(), "Lab");
    EXPECT_EQ(m->selectedVersion(), 1);
    EXPECT_EQ(m->name(), "Lab");
    EXPECT_EQ(m->families(), (std::vector<std::string>{"Lab", "QOR", "RUMA", "TAVO"}));
    const auto made = reread(m->spectrometerID());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->family.read(), "Lab");
    EXPECT_EQ(made->name.read(), "Lab");
}

TEST_F(InstrumentDatabase, DeletingShowsAnotherInstrument) {
    // Deletions carry over from case to case: the first removes "TAVO 4" and lands on "QOR 2",
    // which the second removes. QOR 1 remains, so QOR is still the first family.
    struct DeleteCase {
        const char* shown;
        const char* next; // the highest version of the first family afterwards
    };
    // "QOR 2": the first family is the deleted instrument's own.
    const DeleteCase cases[] = {{"TAVO 4", "QOR 2"}, {"QOR 2", "QOR 1"}};
    for (const auto& c : cases) {
        const auto m = loaded(c.shown);
        m->deleteItem();
        EXPECT_FALSE(m->presentAlert()) << c.shown;
        // The fixture's map keeps the UUID of a deleted instrument, which allows this lookup to
        // come back empty.
        EXPECT_FALSE(reread(stored.at(c.shown))) << c.shown;
        EXPECT_EQ(m->spectrometerID(), stored.at(c.next)) << c.shown;
        EXPECT_EQ(m->selectedFamily(), "QOR") << c.shown;
        EXPECT_NE(m->name(), c.shown) << c.shown;
    }
}
