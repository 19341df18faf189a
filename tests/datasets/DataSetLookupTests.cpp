/*
 * Exercises what a DataSet does beyond storage: finding its instrument, material and target by
 * identifier, describing itself, converting the accelerator potential, copying and registering.
 * The look-up tests run on ReferenceDatabaseFixture, which supplies the database, the sample items
 * and the log. logLines() hands over the lines gathered since its previous call, so the order of
 * look-ups and log checks matters within a test. A failed look-up gives an empty result, and the
 * log tells a failure from an absent identifier. The registry is static state, so its tests use
 * the identifiers of sets they make themselves.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "DataSetFixtures.hpp"
#include "ReferenceDatabaseFixture.hpp"

using namespace DataSetFixtures;

namespace {

using Lookups = ReferenceDatabaseFixture;

TEST_F(Lookups, FindTheInstrumentMaterialAndTarget) {
    DataSet set;
    // The set is given the three identifiers and no objects, so it has to find the items itself.
    set.instrumentID.write(spectrometer->uuid.read());
    set.projectileMaterialID.write(material.id());
    set.impactTargetID.write(target->uuid());
    const auto instrument = set.instrument();
    ASSERT_TRUE(instrument);
    EXPECT_EQ(instrument->familyAndVersion(), "TAVO 9");
    EXPECT_NE(instrument.get(), set.instrument().get()); // a new object on every read
    const auto found = set.projectileMaterial();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Olivine");
    const auto silver = set.target();
    ASSERT_TRUE(silver);
    EXPECT_EQ(silver->name(), "Silver");
    EXPECT_EQ(silver->uuid(), target->uuid());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(Lookups, MissingItemsGiveNothingAndOneLineEach) {
    DataSet set;
    // A new set already carries an instrument identifier, one that names nothing in the database.
    // It is read here for the expected message.
    const auto instrumentID = set.instrumentID.read();
    const Support::UUID targetID, materialID;
    set.impactTargetID.write(targetID);
    set.projectileMaterialID.write(materialID);
    EXPECT_FALSE(set.instrument());
    EXPECT_FALSE(set.target());
    EXPECT_FALSE(set.projectileMaterial()); // not found is no error for materials
    // The messages are compared letter by letter. The call also empties the log, on which the
    // count below depends.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "Failed to loacte instrument (" + instrumentID.uuidString() + ") in app database: Spectrometer " +
                      instrumentID.uuidString() + " is not in data base",
                  "Failed to loacte target (" + targetID.uuidString() +
                      ") in app database: Undefined archive: Target " + targetID.uuidString() + " is not in data base",
              }));

    // Without the table the query itself fails. That is logged, whereas the missing row above was
    // silent.
    exec("DROP TABLE MaterialTable");
    EXPECT_FALSE(set.projectileMaterial());
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tries the start of the line alone, so 0 means that the prefix matches.
    // The rest of the message is left open.
    EXPECT_EQ(lines[0].rfind("Failed to loacte material (" + materialID.uuidString() + ") in app database: ", 0), 0u)
        << lines[0];

    // A database failure is named once.
    exec("DROP TABLE TargetTable");
    // Targets are cached, so the cache is cleared to make the look-up go to the dropped table.
    Chemistry::Target::clearTargetCache();
    EXPECT_FALSE(set.target());
    EXPECT_EQ(logLines(), std::vector<std::string>{"Failed to loacte target (" + targetID.uuidString() +
                                                   ") in app database: Reference database error: SQLite error 1: "
                                                   "no such table: TargetTable, in nil"});
}

TEST_F(Lookups, AbsentIdentifiersAreNoFailure) {
    DataSet set;
    // A new set has neither identifier, so there is nothing to look up and nothing to log.
    EXPECT_FALSE(set.target());
    EXPECT_FALSE(set.projectileMaterial());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(Lookups, SettersChangeOnlyTheIdentifiers) {
    DataSet set;
    // impactTarget is free text beside the identifier. Setting and clearing the target must leave
    // it alone, as the check after both shows.
    set.impactTarget.write("Gold foil");
    set.setTarget(target);
    EXPECT_EQ(set.impactTargetID.read(), target->uuid());
    set.setTarget(nullptr);
    EXPECT_FALSE(set.impactTargetID.read());
    EXPECT_EQ(set.impactTarget.read(), "Gold foil");

    set.setProjectileMaterial(material);
    EXPECT_EQ(set.projectileMaterialID.read(), material.id());
    set.setProjectileMaterial(std::nullopt);
    EXPECT_FALSE(set.projectileMaterialID.read());

    set.setInstrument(spectrometer);
    EXPECT_EQ(set.instrumentID.read(), spectrometer->uuid.read());
    // instrumentID is not optional, so a null instrument cannot clear it and the old identifier
    // stays.
    set.setInstrument(nullptr);
    EXPECT_EQ(set.instrumentID.read(), spectrometer->uuid.read());
}

TEST_F(Lookups, DebugDescriptionNamesWhatItFinds) {
    auto p = fullProperties();
    p.instrumentID = spectrometer->uuid.read();
    p.projectileMaterialID = material.id();
    p.impactTargetID = target->uuid();
    const DataSet found(p);
    // These identifiers come from the database fixture, so the expected text is put together from
    // them.
    const std::string i = p.instrumentID.uuidString(), m = material.id().uuidString(), t = target->uuid().uuidString();
    EXPECT_EQ(found.debugDescription(),
              "<Run 7 \"\u03b1\"> (6F1C2B0A-0000-4000-8000-000000000001) campaign: Heidelberg 2024 identifier: 42 "
              "quality: Very Good \n"
              " experimenter: Ann operattor: Ben processor: Cy\n"
              " instrument: TAVO 9 (" +
                  i + ") target: Silver (" + t +
                  ")\n"
                  " polarity: Cation dust source: Water Beam material: Olivine (" +
                  m + ")\n");
    EXPECT_TRUE(logLines().empty());

    // Identifiers that name nothing, none at all, no data-set identifier.
    auto q = emptyProperties();
    q.calibrationRating = Quality::good;
    q.dustSource = ImpactType::accelerator;
    const DataSet unassigned(q);
    // Three forms of absence: an absent data-set identifier drops its part of the line, an
    // instrument that is not found shows a question mark with its identifier, and an absent target
    // or material reads as not assigned.
    EXPECT_EQ(unassigned.debugDescription(),
              "<> (6F1C2B0A-0000-4000-8000-000000000001) campaign:  quality: Good \n"
              " experimenter:  operattor:  processor: \n"
              " instrument: ? (6F1C2B0A-0000-4000-8000-000000000002) target: not assigned\n"
              " polarity: Undefined dust source: Accelerator Impact material: not assigned\n");
    EXPECT_EQ(logLines().size(), 1u); // the instrument look-up

    // With identifiers that name nothing, the question mark takes the place of not assigned.
    q.projectileMaterialID = uuid(8);
    q.impactTargetID = uuid(9);
    const std::string description = DataSet(q).debugDescription();
    EXPECT_NE(description.find(" target: ? (6F1C2B0A-0000-4000-8000-000000000009)\n"), std::string::npos);
    EXPECT_NE(description.find(" material: ? (6F1C2B0A-0000-4000-8000-000000000008)\n"), std::string::npos);
    EXPECT_EQ(logLines().size(), 2u); // instrument and target; a missing material is no error
}

TEST(DataSetPotential, MegavoltsAndVolts) {
    DataSet set;
    // An absent potential counts as 0.
    EXPECT_EQ(set.acceleratorPotentialInMegavolts(), 0);
    set.setAcceleratorPotentialInMegavolts(0.03);
    const auto stored = set.acceleratorPotential.read();
    ASSERT_TRUE(stored);
    // The setter stores volts: 0.03 MV times 1,000,000 gives 30000 V.
    EXPECT_EQ(stored->unit->symbol(), "V");
    EXPECT_DOUBLE_EQ(stored->value, 30000);
    EXPECT_DOUBLE_EQ(set.acceleratorPotentialInMegavolts(), 0.03);
    // The getter converts from the unit it finds: 30 kV is 0.03 MV.
    set.acceleratorPotential.write(PotentialMeasurement(30, UnitElectricPotentialDifference::kilovolts()));
    EXPECT_DOUBLE_EQ(set.acceleratorPotentialInMegavolts(), 0.03);
    set.setAcceleratorPotentialInMegavolts(0);
    // Zero is stored as a measurement and does not clear the field. The getter gives 0 in both
    // cases, so the field itself is checked.
    EXPECT_TRUE(set.acceleratorPotential.read());
}

TEST(DataSetCopy, FromItselfAndFromAbsentValues) {
    const auto set = DataSet::make(fullProperties());
    // Source and target are the same object here, and the copy must leave its values as they were.
    set->copyFrom(*set);
    EXPECT_EQ(set->properties(), fullProperties());

    const auto source = DataSet::make(emptyProperties());
    // Both fixtures use uuid(1), so the source gets another id to show that copyFrom takes over
    // the id too.
    source->id.write(uuid(11));
    set->copyFrom(*source);
    // Absent values are copied as well and erase what the set held before.
    EXPECT_EQ(set->properties(), source->properties());
    EXPECT_FALSE(set->datasetIdentifier.read());
    EXPECT_FALSE(set->impactLoaction.read());
    EXPECT_FALSE(set->createdAt.read());
    EXPECT_EQ(set->id.read(), uuid(11));
}

TEST(DataSetRegistry, RegistersReplacesAndFinds) {
    EXPECT_FALSE(DataSet::registered(std::nullopt));
    // A null set has no identifier to file it under; the call has to pass without effect.
    DataSet::registerDataSet(nullptr);
    const auto first = DataSet::make();
    const auto id = first->id.read();
    // Making a set does not register it.
    EXPECT_FALSE(DataSet::registered(id));
    DataSet::registerDataSet(first);
    // Compares pointers: the registry gives back the same object and not a copy.
    EXPECT_EQ(DataSet::registered(id), first);

    const auto second = DataSet::make();
    // Under a shared identifier the later registration takes the place of the earlier one.
    second->id.write(id);
    DataSet::registerDataSet(second);
    EXPECT_EQ(DataSet::registered(id), second);
}

// Registrations on several threads at once all take effect.
TEST(DataSetRegistry, ConcurrentRegistrationsAllLand) {
    constexpr int threads = 4, each = 200;
    // The 800 sets are made before the threads start, so the workers do nothing but register.
    std::vector<std::vector<std::shared_ptr<DataSet>>> sets(threads);
    for (auto& list : sets)
        for (int i = 0; i < each; ++i)
            list.push_back(DataSet::make());
    std::barrier start(threads);
    std::vector<std::thread> workers;
    // Capturing by reference works because list refers to an element of sets, which is not
    // resized, and because the threads are joined before sets and start go out of scope.
    for (auto& list : sets)
        workers.emplace_back([&] {
            // Holds each thread until all four have arrived, so that the registrations overlap.
            start.arrive_and_wait();
            for (const auto& set : list)
                DataSet::registerDataSet(set);
        });
    for (auto& worker : workers)
        worker.join();
    // Runs after the joins, when the registrations are complete. A lost one shows as an empty or
    // different pointer.
    for (const auto& list : sets)
        for (const auto& set : list)
            EXPECT_EQ(DataSet::registered(set->id.read()), set);
}

} // namespace
