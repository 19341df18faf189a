/*
 * Exercises Target end to end: its text forms, keyed JSON, copies, contamination lookups, storage
 * in an archive directory or a reference database, and its remote record. In the storage calls the
 * closing bool picks the place: true for archive files, false for the database. Expected errors go
 * through one helper that turns a thrown TypeCatalogError into a comparable pair. The line type
 * registry, the catalog state and the attached database are shared beyond a single Target, so
 * tests that fill the registry or attach a database empty or detach it again before they end.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../CatalogDirectory.hpp"
#include "TestLog/LogCapture.hpp"
#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/database/ReferenceDatabase+Targets.hpp"
#include "Chemistry/samples/Target.hpp"
#include "../ReferenceTablesFixture.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "remote-model/ContentConvertable.hpp"
#include "remote-model/HaldenTargetDTO.hpp"

using namespace Chemistry;
using Support::UUID;
using Directory = CatalogDirectory<Target>;
using Case = TypeCatalogError::Case;

namespace {

Molarity molar(double value) { return Molarity(value, CustomUnits::UnitMolarConcentration::molar()); }

// The specie comes before the reference specie, so at(30, UUID(), x) refers to x while at(30, x)
// is itself x. Both stay unset when left out, and other fields of Contamination keep their
// defaults.
Contamination at(double mass, std::optional<UUID> specie = std::nullopt, std::optional<UUID> reference = std::nullopt) {
    Contamination c;
    c.mass = mass;
    c.specieUUID = specie;
    c.referenceSpecieUUID = reference;
    return c;
}

// Everything but the name keeps its fresh value, and the UUID is new for each call, so two targets
// named "Gold" are different targets.
std::shared_ptr<Target> named(const std::string& name) {
    auto t = std::make_shared<Target>();
    t->setName(name);
    return t;
}

// The case and message of the catalog error the call throws.
std::pair<Case, std::string> failure(const std::function<void()>& call) {
    // Catches this one error type; an exception of another type passes through to GoogleTest,
    // which reports it as a failure of the test.
    try {
        call();
    } catch (const TypeCatalogError& error) {
        return {error.errorCase(), error.payload()};
    }
    // ADD_FAILURE is non-fatal, so the test goes on. The value-initialised pair returned next has
    // the enum's zero value and an empty message, which may also trip the caller's own comparison.
    ADD_FAILURE() << "no TypeCatalogError";
    return {};
}

// Goes through the encoded text and back into a JSON object, so a test can look up single keys or
// remove and change them before decoding again.
nlohmann::json keyedForm(const Target& t) { return nlohmann::json::parse(Support::JSONEncoder().encode(t)); }
std::shared_ptr<Target> fromKeyedForm(const nlohmann::json& form) {
    return Support::JSONDecoder().decode<std::shared_ptr<Target>>(form.dump());
}

} // namespace

TEST(Target, FreshTargetsAndTheirTexts) {
    const Target fresh;
    EXPECT_EQ(fresh.name(), "Clean");
    EXPECT_EQ(fresh.version(), 3.0f);
    EXPECT_EQ(fresh.revision(), 0);
    EXPECT_EQ(fresh.createdOn(), ChemistryInfo::id());
    // The two spaces before the count belong to the text: one follows "Metal:" and one precedes
    // the count, with the material in between when there is one.
    EXPECT_EQ(fresh.debugDescription(), "Clean (" + fresh.uuid().uuidString() + ") v3.0 r0 - Metal:  0 contaminations");

    auto metal = named("Gold");
    metal->setMaterial("Au");
    metal->setContaminations({at(12), at(23)});
    EXPECT_EQ(metal->debugDescription(),
              "Gold (" + metal->uuid().uuidString() + ") v3.0 r0 - Metal: material: Au  2 contaminations");

    auto ice = named("Ice");
    ice->setType(TargetType::ice);
    ice->setSolventID(Substance::water().id());
    ice->setSoluteID(1, Substance::glycine().id()); // no molarity: not shown
    ice->setSoluteID(2, Substance::lysine().id());
    ice->setSoluteMolarity(2, molar(0.25));
    ice->setContaminations({at(12)});
    // The ice text differs from the metal one: it ends in a space after the last solute and gives
    // no contamination count, although one contamination is set here.
    EXPECT_EQ(ice->debugDescription(), "Ice (" + ice->uuid().uuidString() + ") v3.0 r0 - Ice: solvent: " +
                                           Substance::water().id().uuidString() + " solute2: " +
                                           Substance::lysine().id().uuidString() + " 0.25 M ");
    EXPECT_EQ(ice->description(), "Ice");
}

TEST(Target, KeyedFormWritesEveryKeyAndReadsOlderForms) {
    auto t = named("Gold");
    t->setNameIDL("gold");
    t->setContaminations({at(27.98, UUID())});
    t->setReferences({UUID()});
    const auto form = keyedForm(*t);
    // Unset values are written as null instead of being left out, so the number of keys does not
    // depend on what is filled in. A new key in the encoder has to be counted here.
    EXPECT_EQ(form.size(), 23u);
    for (const char* key : {"material", "serial", "info", "solventID", "solute1ID", "solute1Molarity", "solute2ID",
                            "solute2Molarity", "solute3ID", "solute3Molarity"})
        EXPECT_TRUE(form.at(key).is_null()) << key;
    // nameIDL was set above yet is not written, which is why it is missing again after decoding.
    EXPECT_FALSE(form.contains("nameIDL"));

    // Set to a value other than the one decoding gives, to show that the source is not carried: it
    // comes back as dataBase.
    t->setSource(CatalogSource::archive);
    t->setSoluteMolarity(3, Molarity(2, CustomUnits::UnitMolarConcentration::millimolar()));
    const auto back = fromKeyedForm(keyedForm(*t));
    // Holds although source and nameIDL differ between the two, so equality must leave both of
    // them out.
    EXPECT_EQ(*back, *t);
    EXPECT_EQ(back->source(), CatalogSource::dataBase);
    EXPECT_FALSE(back->nameIDL());
    EXPECT_EQ(back->contaminations()[0].specieUUID, t->contaminations()[0].specieUUID);
    // The keyed form keeps the unit itself, so 2 mM stays in mM; the remote record further down
    // converts to molar instead.
    EXPECT_EQ(back->soluteMolarity(3)->unit->symbol(), "mM");
    EXPECT_EQ(back->references(), t->references());
    EXPECT_EQ(back->lastSaved(), t->lastSaved());

    // One edit of the keyed form and its outcome. Where fails is true, check is an empty function,
    // and calling it would throw std::bad_function_call, so the loop must look at fails first.
    struct Variant {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        bool fails;
        std::function<void(const Target&)> check;
    };
    const Variant variants[] = {
        {"no contaminations", [](auto& f) { f.erase("contaminations"); }, true, {}},
        {"type 5", [](auto& f) { f["type"] = 5; }, true, {}},
        {"no name", [](auto& f) { f.erase("name"); }, true, {}},
        {"type 1", [](auto& f) { f["type"] = 1; }, false, [](const Target& r) { EXPECT_EQ(r.type(), TargetType::ice); }},
        {"older form", [](auto& f) {
             // These keys may be absent: type then reads as metal, references as empty and
             // createdOn as this program's own id. Contaminations and name have no such fallback,
             // as the failing variants show.
             for (const char* key : {"type", "references", "createdOn", "isDefault"}) f.erase(key);
             f["privateAccess"] = nullptr;
         },
         false,
         [](const Target& r) {
             EXPECT_EQ(r.type(), TargetType::metal);
             EXPECT_TRUE(r.references().empty());
             EXPECT_EQ(r.createdOn(), ChemistryInfo::id());
             EXPECT_FALSE(r.privateAccess());
         }},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.what);
        // Each variant edits its own copy, so an erased key does not carry over into the next one.
        auto changed = form;
        v.change(changed);
        if (v.fails) {
            EXPECT_THROW(fromKeyedForm(changed), Support::DecodingError);
        } else {
            v.check(*fromKeyedForm(changed));
        }
    }
    auto withoutID = form;
    withoutID.erase("id");
    // Without an id in the form each decode makes up a new UUID, so even the same text read twice
    // gives unequal targets.
    EXPECT_FALSE(*fromKeyedForm(withoutID) == *fromKeyedForm(withoutID));
}

TEST(Target, CopiesAndInitialisers) {
    auto a = named("A");
    a->setNameIDL("a-idl");
    auto b = named("B");
    b->setNameIDL("b-idl");
    b->setSource(CatalogSource::archive);
    b->setPrivateAccess(true);
    b->setCreatedOn("elsewhere");
    b->setContaminations({at(12)});
    // Copying a target onto itself must leave it intact.
    a->copyFrom(*a);
    EXPECT_EQ(a->name(), "A");
    a->copyFrom(*b);
    // Equality takes in the UUID, so copyFrom must bring over b's identity as well as its values.
    // The one value seen to stay behind is nameIDL, which is still a's own.
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->name(), "B");
    EXPECT_EQ(a->nameIDL(), "a-idl");
    EXPECT_EQ(a->source(), CatalogSource::archive);
    EXPECT_EQ(a->createdOn(), "elsewhere");
    b->setContaminations({});
    // The list was copied by value: emptying b's afterwards leaves a with its one contamination.
    EXPECT_EQ(a->contaminations().size(), 1u);
    const auto copy = b->copy();
    EXPECT_NE(copy.get(), b.get());
    EXPECT_EQ(*copy, *b);
    EXPECT_FALSE(copy->nameIDL());

    // The stamps set on b above (archive source, private access, createdOn "elsewhere") are all
    // reset in a duplicate, whether or not it keeps the id. With a new id the duplicate is unequal
    // to b, with the old one it is equal.
    for (bool keepID : {false, true}) {
        const auto duplicate = Target::duplicating(*b, keepID);
        EXPECT_EQ(*duplicate == *b, keepID);
        EXPECT_EQ(duplicate->createdOn(), ChemistryInfo::id());
        EXPECT_FALSE(duplicate->privateAccess());
        EXPECT_EQ(duplicate->source(), CatalogSource::dataBase);
        EXPECT_FALSE(duplicate->nameIDL());
        EXPECT_EQ(duplicate->name(), "B");
    }

    Target::Stamps stamps;
    stamps.name = "Given";
    EXPECT_EQ(Target(stamps, {}).createdOn(), ChemistryInfo::id());
    // An empty string counts as a given value and is kept; the fallback to this program's id
    // applies when createdOn is unset.
    stamps.createdOn = "";
    EXPECT_EQ(Target(stamps, {}).createdOn(), "");
    const auto metal = Target::metal(stamps, "Ag", "S-1", {}, std::nullopt, {at(12)});
    EXPECT_EQ(metal->type(), TargetType::metal);
    EXPECT_FALSE(metal->solventID());
    const auto ice = Target::ice(stamps, Substance::water().id(), Substance::glycine().id(), molar(1), std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt);
    EXPECT_EQ(ice->type(), TargetType::ice);
    EXPECT_EQ(ice->solvent()->name, "Water");
    EXPECT_FALSE(ice->material());
    EXPECT_TRUE(ice->contaminations().empty());
    EXPECT_TRUE(ice->hasSolute1());
    EXPECT_FALSE(ice->hasSolute2());
    // A solute without an ID gives an empty result here, not an error.
    EXPECT_FALSE(ice->solute(2));
}

TEST(Target, ContaminationQueries) {
    Target t;
    EXPECT_FALSE(t.contamination(12.0));
    EXPECT_FALSE(t.contaminations(std::optional(LineType::sodium23())));
    const auto& specie = LineType::sodium23();
    // The sodium specie stands in both roles: as the reference of the masses 12.00 and 30, and as
    // the contamination itself at 12.10. The first entry has mass zero and no species, to test
    // that neither is mistaken for a match or for "nothing".
    t.setContaminations({at(0.0), at(12.00, UUID(), specie.uuid), at(12.10, specie.uuid), at(30, UUID(), specie.uuid)});
    struct MassCase {
        double mass;
        std::optional<double> found;
    };
    // 12.05 lies midway between two entries and gives 12.00, the earlier one. 12.15 is 0.05 from
    // 12.10 and finds it, while 12.25 is 0.15 away and finds nothing, so the tolerance lies
    // between those distances. NaN compares false with every number and so matches none.
    for (const auto& c : {MassCase{12.05, 12.00}, MassCase{12.15, 12.10}, MassCase{12.25, std::nullopt},
                          MassCase{std::nan(""), std::nullopt}}) {
        SCOPED_TRACE(c.mass);
        const auto found = t.contamination(c.mass);
        // Fatal on purpose of the next line: with both sides known to agree, a found contamination
        // means c.found holds a value to dereference.
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) EXPECT_EQ(found->mass, *c.found);
    }
    // An empty line type matches nothing, even though the first contamination has no specie
    // either.
    EXPECT_FALSE(t.isContamination(std::optional<LineType>()));
    EXPECT_TRUE(t.isContamination(0.0));
    EXPECT_TRUE(t.hasContamination(specie));
    // Looks at the contamination's own specie, so it passes over 12.00, which merely refers to
    // sodium.
    EXPECT_EQ(t.contamination(std::optional(specie))->mass, 12.10);
    EXPECT_TRUE(t.hasContaminationWithReferenceSpecie(specie));
    // The plural form collects by reference specie and keeps the list order: 12.00 first, then 30.
    const auto referenced = t.contaminations(std::optional(specie));
    ASSERT_TRUE(referenced);
    ASSERT_EQ(referenced->size(), 2u);
    EXPECT_EQ((*referenced)[1].mass, 30.0);
    EXPECT_FALSE(t.hasContamination(LineType::potassium39()));
}

TEST(Target, OlderTargetsEmptyTheContaminationLineTypes) {
    for (float version : {2.5f, 3.0f}) {
        // Refilled in each round, because the 2.5 round empties the registry and the 3.0 round has
        // to start with something that could be lost.
        Contamination::setLineTypeRegistry({{LineType::sodium23().uuid, LineType::sodium23()}});
        Target t;
        t.setVersion(version);
        t.upgrade();
        EXPECT_EQ(Contamination::lineTypeRegistry().empty(), version < 3.0f) << version;
        // upgrade() itself leaves the version number as it was, so 2.5 stays 2.5.
        EXPECT_EQ(t.version(), version);
    }
    Contamination::setLineTypeRegistry({});
}

TEST(Target, ArchiveCatalog) {
    Directory directory("archive");
    Target defaulted;
    // With no UUID given, the load yields the default target. It already has revision 1 and an
    // identifier, yet the file list further down holds Gold's file alone.
    defaulted.load(std::optional<UUID>(), true);
    EXPECT_EQ(defaulted.name(), "Clean");
    EXPECT_EQ(defaulted.revision(), 1);
    EXPECT_FALSE(defaulted.identifier().empty());

    auto gold = named("Gold");
    gold->save(std::nullopt, true);
    const auto identifier = gold->identifier();
    // A second save raises the revision from 1 to 2 but keeps the identifier, so it writes to the
    // same file instead of adding one.
    gold->save("lab", true);
    EXPECT_EQ(gold->revision(), 2);
    EXPECT_EQ(gold->identifier(), identifier);
    EXPECT_EQ(gold->lastRevisedBy(), "lab");
    EXPECT_EQ(directory.files(), std::vector<std::string>{identifier});

    auto newerGold = named("Gold"); // another target of that name takes the name; the older file stays
    newerGold->save(std::nullopt, true);
    EXPECT_EQ(directory.files().size(), 2u);
    EXPECT_EQ(Target::state().uuidsByName.read().at("Gold"), newerGold->uuid());
    auto clean = named("Clean");
    clean->save(std::nullopt, true);

    Target byUUID;
    byUUID.load(std::optional(newerGold->uuid()), true);
    EXPECT_EQ(byUUID, *newerGold);
    Target cleanByUUID;
    cleanByUUID.load(std::optional(clean->uuid()), true); // the archived "Clean" is the default target
    EXPECT_NE(cleanByUUID, *clean);
    EXPECT_EQ(cleanByUUID.revision(), 1);
    // The older Gold can no longer be loaded by its UUID once the newer one has taken the name,
    // although its file is still in the directory.
    EXPECT_EQ(failure([&] { Target().load(std::optional(gold->uuid()), true); }),
              std::pair(Case::archiveIsUndefined, "Target " + gold->uuid().uuidString() + " is not archived"));
    Target byIdentifier;
    byIdentifier.loadIdentifier(newerGold->identifier(), true);
    EXPECT_EQ(byIdentifier, *newerGold);

    // Names are listed once each, so the two Gold files give one entry.
    EXPECT_EQ(Target::catalogNames(true), (std::vector<std::string>{"Clean", "Gold"}));
    Target::deleteCatalog(newerGold.get(), true);
    // After the delete the name does not fall back to the older Gold.
    EXPECT_EQ(failure([&] { Target().load(std::string("Gold"), std::nullopt, true); }).first, Case::fileDoesNotExist);
    // The whole message is compared, including the function name and number inside it, so
    // rewording it in Target breaks this test.
    EXPECT_EQ(failure([&] { Target::deleteCatalog(newerGold.get(), true); }),
              std::pair(Case::fileDoesNotExist, std::string("Target.delete(catalog:archive:):353 Target Gold does not exist!")));
    EXPECT_EQ(failure([] { Target::deleteCatalog(nullptr, true); }),
              std::pair(Case::archiveIsUndefined,
                        std::string("Target.delete(catalog:archive:):348 Target object to delete is nil!")));
}

TEST(Target, ArchiveSaveWithoutDirectory) {
    Directory directory("no-directory");
    Target::state().directory.write(std::nullopt);
    auto gold = named("Gold");
    EXPECT_EQ(failure([&] { gold->save(std::nullopt, true); }),
              std::pair(Case::directoryDoesNotExist,
                        std::string("Target.save(producer:archive:):255 Project's directory for Target catalogs does "
                                    "not exist!")));
    // The revision is counted before the directory is looked for, so a save that fails still
    // leaves it at 1.
    EXPECT_EQ(gold->revision(), 1);
}

TEST(Target, UpgradePassSavesOlderArchivesOnly) {
    Directory directory("upgrade");
    std::map<std::string, float> versions{{"Current", 3.0f}, {"Older", 2.9f}, {"Negative", -1.0f}};
    for (const auto& [name, version] : versions) {
        auto t = named(name);
        // Identifier and file name are the same here, and archive() writes straight to the path,
        // leaving the chosen version in the file.
        t->setIdentifier(name);
        t->setVersion(version);
        t->archive(directory.path / name);
    }
    Target::Operations::removeStaleArchives();
    const auto stampBefore = Target::unarchive(directory.path / "Current")->revision();
    Target::upgradeArchives(true);
    // An unchanged revision shows that the pass did not save the current archive again. 2.9 and
    // -1.0 both lie below 3.0, so those two are rewritten as 3.0.
    EXPECT_EQ(Target::unarchive(directory.path / "Current")->revision(), stampBefore);
    EXPECT_EQ(Target::unarchive(directory.path / "Older")->version(), 3.0f);
    EXPECT_EQ(Target::unarchive(directory.path / "Negative")->version(), 3.0f);

    // The temporary stream closes at the end of this statement, so the damaged text is on disk
    // before the pass reads it.
    std::ofstream(directory.path / "Older", std::ios::trunc) << "damaged"; // indexed, then damaged
    EXPECT_EQ(failure([] { Target::upgradeArchives(true); }).first, Case::unarchiveError);
}

TEST_F(ReferenceTables, DatabaseCatalog) {
    // Runs while no database is attached: loading fails with an error, whereas the save and the
    // queries below pass quietly.
    EXPECT_EQ(failure([] { Target().load(std::optional(UUID()), false); }).first, Case::archiveIsUndefined);
    auto gold = named("Gold");
    gold->save(std::nullopt, false); // no database: nothing stored, no failure
    EXPECT_FALSE(Target::existsInDatabase(gold->uuid()));
    EXPECT_TRUE(Target::allDatabaseTargets().empty());
    EXPECT_EQ(failure([] { Target().loadIdentifier("x", false); }),
              std::pair(Case::archiveIsUndefined, std::string("Target ID x is not in data base")));

    attachReferenceDatabase(mock);
    createTargetTables(*mock);
    gold->setContaminations({at(197.0)});
    gold->save("lab", false);
    auto silver = named("silver");
    silver->save(std::nullopt, false);
    EXPECT_TRUE(Target::existsInDatabase(gold->uuid()));
    Target byName;
    byName.load(std::string("Gold"), std::nullopt, false);
    EXPECT_EQ(byName, *gold);
    EXPECT_EQ(byName.contaminations().size(), 1u);
    Target byIdentifier;
    byIdentifier.loadIdentifier(gold->identifier(), false);
    EXPECT_EQ(byIdentifier.lastRevisedBy(), "lab");
    EXPECT_EQ(Target::catalogNames(false), (std::vector<std::string>{"Gold", "silver"}));
    EXPECT_EQ(Target::catalogs(false).size(), 2u);
    EXPECT_EQ(Target::copyFromDatabase(silver->uuid())->name(), "silver");
    // An unknown UUID gives a default "Clean" target, not a null pointer, so callers cannot detect
    // a miss by testing the pointer.
    const auto missing = Target::copyFromDatabase(UUID());
    EXPECT_EQ(missing->name(), "Clean");
    EXPECT_EQ(Target::allDatabaseTargets().size(), 2u);
    Target::clearTargetCache();

    Target::deleteCatalog(gold.get(), false);
    EXPECT_FALSE(Target::existsInDatabase(gold->uuid()));
    EXPECT_EQ(failure([] { Target().load(std::string("Gold"), std::nullopt, false); }),
              std::pair(Case::archiveIsUndefined, std::string("Target Gold is not in data base")));
    // With a database attached but its table gone, the statement fails and the error is reported,
    // unlike the quiet case with no database at all.
    exec("DROP TABLE TargetTable");
    EXPECT_EQ(failure([&] { Target::deleteCatalog(silver.get(), false); }).first, Case::referenceDatabaseError);
    // Both database tests begin by counting on no database being attached, so it is detached here.
    attachReferenceDatabase(nullptr);
}

TEST_F(ReferenceTables, DatabaseSaveLogsItsUpdateOnlyOnceWritten) {
    auto gold = named("Gold");
    // Compared with whole log lines, so the leading space matters.
    const std::string updated = " Updated target Gold (" + gold->uuid().uuidString() + ") in data base";
    const auto logsUpdate = [&](const std::function<void()>& save) {
        // A new capture for each call keeps the line logged by an earlier save from counting for a
        // later one.
        TestLog::LogCapture log("Chemistry", spdlog::level::info);
        save();
        const auto lines = log.lines();
        return std::find(lines.begin(), lines.end(), updated) != lines.end();
    };
    EXPECT_TRUE(logsUpdate([&] { gold->save(std::nullopt, false); })); // no database: nothing to fail
    attachReferenceDatabase(mock);
    createTargetTables(*mock);
    EXPECT_TRUE(logsUpdate([&] { gold->save(std::nullopt, false); }));
    EXPECT_TRUE(Target::existsInDatabase(gold->uuid()));
    exec("DROP TABLE TargetTable");
    // failure() catches the error inside the captured call, so logsUpdate can still go on to read
    // the log after the save has thrown.
    EXPECT_FALSE(logsUpdate([&] { EXPECT_EQ(failure([&] { gold->save(std::nullopt, false); }).first,
                                            Case::referenceDatabaseError); }));
    attachReferenceDatabase(nullptr);
}

TEST(Target, RemoteRecords) {
    // Checked by the compiler: if Target stops meeting the concept, this file no longer builds.
    static_assert(HaldenModels::ContentConvertable<Target>);
    auto t = named("Gold");
    t->setType(TargetType::ice);
    t->setContaminations({at(12.5, UUID())});
    t->setSoluteID(1, Substance::glycine().id());
    t->setSoluteMolarity(1, Molarity(500, CustomUnits::UnitMolarConcentration::millimolar()));
    t->setReferences({UUID()});
    t->setIdentifier("gold");
    const auto record = t->dto();
    EXPECT_EQ(record.id, t->uuid());
    EXPECT_EQ(record.solute1Molarity, 0.5); // sent in molar
    EXPECT_EQ(record.updatedAt, t->lastSaved());
    EXPECT_FALSE(record.createdAt);
    const auto json = nlohmann::json::parse(Support::JSONEncoder().encode(record));
    EXPECT_EQ(json["type"], 1);
    // The contaminations travel as a string that itself holds JSON, hence the second parse.
    EXPECT_EQ(nlohmann::json::parse(json["contaminations"].get<std::string>())[0]["mass"], 12.5);

    const auto back = Target::fromDTO(record);
    // Equal although the identifier and references set above are not carried by the record, so
    // equality does not cover those two either.
    EXPECT_EQ(*back, *t);
    EXPECT_EQ(back->type(), TargetType::ice);
    EXPECT_EQ(back->contaminations()[0].specieUUID, t->contaminations()[0].specieUUID);
    EXPECT_EQ(back->soluteMolarity(1)->value, 0.5);
    // The original unit is lost on the way: 500 mM was sent as the bare number 0.5 and is read
    // back as 0.5 M.
    EXPECT_EQ(back->soluteMolarity(1)->unit->symbol(), "M");
    EXPECT_TRUE(back->identifier().empty());
    EXPECT_TRUE(back->references().empty());
    EXPECT_EQ(back->revision(), 0);
    EXPECT_EQ(back->createdOn(), ChemistryInfo::id());

    EXPECT_EQ(named("Empty")->dto().contaminations, "[]");
    HaldenModels::HaldenTargetDTO damaged;
    damaged.name = "Damaged";
    // A contamination text that cannot be parsed gives an empty list and no exception, so the rest
    // of the record is still used.
    damaged.contaminations = "[{";
    const auto before = Support::Date::now();
    const auto fromDamaged = Target::target(damaged);
    EXPECT_TRUE(fromDamaged->contaminations().empty());
    // This record was given no update time, so the moment of conversion is taken; the time read
    // beforehand is the lower bound.
    EXPECT_GE(fromDamaged->lastSaved(), before);
    EXPECT_FALSE(Target::target(std::nullopt));
    EXPECT_FALSE(Target::dto(nullptr));
}

TEST(Target, ReadsAnArchiveWrittenByPlistlib) {
    const auto t = Target::unarchive(std::filesystem::path(CORVALE_TEST_DATA) / "Chemistry" / "target.archive");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->uuid(), UUID::parse("1A2B3C4D-5E6F-4A0B-9C8D-7E6F5A4B3C2D"));
    EXPECT_EQ(t->type(), TargetType::ice);
    // Reading an archive does not upgrade it: the stored 2.5 is kept.
    EXPECT_EQ(t->version(), 2.5f);
    EXPECT_EQ(t->solvent()->name, "Water");
    // Converted first, so the check holds whatever unit the archive stores.
    EXPECT_EQ(t->soluteMolarity(1)->converted(CustomUnits::UnitMolarConcentration::molar()).value, 0.5);
    EXPECT_TRUE(t->privateAccess());
    EXPECT_FALSE(t->isDefault());
    EXPECT_EQ(t->createdOn(), "fixture");
    ASSERT_EQ(t->contaminations().size(), 1u);
    EXPECT_EQ(t->contaminations()[0].contaminationModel, ContaminationModel::powerLaw);
    EXPECT_EQ(ChemistryTable::dateText(t->lastSaved()), "2024-02-29T23:59:58.000");
}
