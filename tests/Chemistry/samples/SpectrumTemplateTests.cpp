/*
 * Checks SpectrumTemplate from its JSON form and copies to its built-in items, look-ups, version
 * upgrade, archives and error messages. Items refer to their line types by UUID, so a line type
 * has to be saved before a template can find it. Archive calls depend on a directory and an index
 * of names shared by the whole class: one test sets up a directory for them, and the failure test
 * clears both. The flag at the end of many calls chooses between archive files and the database.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "../CatalogDirectory.hpp"
#include "TestLog/LogCapture.hpp"
#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"

using namespace Chemistry;
namespace fs = std::filesystem;

namespace {

// The ordered type keeps the keys as they were written. The plain json type would sort them, and
// the check of the key order would mean nothing.
nlohmann::ordered_json json(const SpectrumTemplate& value) {
    return nlohmann::ordered_json::parse(Support::JSONEncoder().encode(value));
}

std::shared_ptr<SpectrumTemplate> read(const nlohmann::ordered_json& j) {
    return Support::JSONDecoder().decode<std::shared_ptr<SpectrumTemplate>>(j.dump());
}

// Each call makes a template with its own UUID, so templates of the same name stay distinct.
std::shared_ptr<SpectrumTemplate> named(const std::string& name, std::vector<TemplateType> items = {}) {
    auto t = std::make_shared<SpectrumTemplate>();
    t->setName(name);
    t->setCatalogItems(std::move(items));
    return t;
}

TemplateType itemOf(const LineType& lineType, LineShapeModel model = LineShapeModel(), bool canTrigger = false) {
    TemplateType item(lineType);
    item.lineShapeModel = model;
    item.canTrigger = canTrigger;
    return item;
}

// Saving is what lets a template item find the line type later; an item stores the UUID alone.
LineType cached(std::string_view formula, Support::IonType ionType = Support::IonType::cation) {
    LineType t = LineType::fromMolecule(Molecule::ofDescriptiveString(formula, 0), ionType, std::nullopt, std::nullopt,
                                        std::nullopt, 0.5);
    t.save();
    return t;
}

// Returns the case of the error and, if asked, copies its payload. When nothing is thrown, the
// failure is recorded, payload keeps its old text and a placeholder case is returned, so a payload
// check that follows may compare text from an earlier call.
TypeCatalogError::Case failure(const std::function<void()>& call, std::string* payload = nullptr) {
    try {
        call();
    } catch (const TypeCatalogError& error) {
        if (payload) *payload = error.payload();
        return error.errorCase();
    }
    ADD_FAILURE() << "no TypeCatalogError";
    return TypeCatalogError::Case::referenceDatabaseError;
}

} // namespace

TEST(SpectrumTemplate, KeyedFormAndWhatReadingFillsIn) {
    const auto fresh = std::make_shared<SpectrumTemplate>();
    EXPECT_EQ(fresh->name(), "Untitled");
    EXPECT_EQ(fresh->version(), 3.4f);
    EXPECT_EQ(fresh->createdOn(), ChemistryInfo::id());
    fresh->setCatalogItems({TemplateType(), TemplateType()});
    // The source is not among the keys written, so the template read back has the source dataBase
    // again.
    fresh->setSource(CatalogSource::archive);

    const auto j = json(*fresh);
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"uuid", "createdOn", "name", "identifier", "version", "revision",
                                              "lastSaved", "lastRevisedBy", "nameIDL", "privateAccess", "isDefault",
                                              "notes", "catalogItems"}));
    EXPECT_TRUE(j["nameIDL"].is_null());
    EXPECT_TRUE(j["notes"].is_null());
    const auto back = read(j);
    EXPECT_EQ(back->uuid(), fresh->uuid());
    EXPECT_EQ(back->catalogItems(), fresh->catalogItems());
    EXPECT_EQ(back->source(), CatalogSource::dataBase);
    EXPECT_FALSE(back->nameIDL() || back->notes());

    auto bare = j;
    for (const char* key : {"uuid", "createdOn", "privateAccess", "isDefault", "nameIDL", "notes"}) bare.erase(key);
    // createdOn was erased in the loop and comes back as null: null must count as missing and be
    // filled with this machine's id.
    bare["createdOn"] = nullptr;
    const auto first = read(bare), second = read(bare);
    EXPECT_NE(first->uuid(), fresh->uuid());
    // Without a uuid key every reading makes a new UUID, so the same text read twice gives two
    // different templates.
    EXPECT_NE(first->uuid(), second->uuid());
    EXPECT_EQ(first->createdOn(), ChemistryInfo::id());
    EXPECT_FALSE(first->privateAccess() || first->isDefault());

    // The seven keys that must be there; with the six optional ones removed above they make up the
    // 13.
    for (const char* key : {"name", "identifier", "version", "revision", "lastSaved", "lastRevisedBy", "catalogItems"}) {
        auto missing = j;
        missing.erase(key);
        EXPECT_THROW(read(missing), Support::DecodingError) << key;
    }
}

TEST(SpectrumTemplate, CopiesAreIndependent) {
    auto original = named("Ice", {TemplateType()});
    original->setSource(CatalogSource::archive);
    original->setNotes("note");
    // Copying a template onto itself must not clear it.
    original->copyFrom(*original);
    EXPECT_EQ(original->name(), "Ice");

    SpectrumTemplate copy;
    copy.copyFrom(*original);
    EXPECT_EQ(copy.uuid(), original->uuid());
    EXPECT_EQ(copy.source(), CatalogSource::archive);
    EXPECT_EQ(copy.notes(), "note");

    // copying() keeps the UUID only on request and sets the source to dataBase either way, whereas
    // copyFrom above took over the archive source as well.
    for (const bool keep : {false, true}) {
        const auto made = SpectrumTemplate::copying(*original, keep);
        EXPECT_EQ(made->uuid() == original->uuid(), keep);
        EXPECT_EQ(made->source(), CatalogSource::dataBase);
        EXPECT_EQ(made->catalogItems(), original->catalogItems());
        // Changes an item of the new template and looks at the original, whose mass margin must
        // still be the default 0.5. Shared items would show 9 there.
        auto items = made->catalogItems();
        items[0].massMargin = 9;
        made->setCatalogItems(items);
        EXPECT_EQ(original->catalogItems()[0].massMargin, 0.5);
    }
}

TEST(SpectrumTemplate, BuiltInItemsPointAtLineTypesTheLookUpsFind) {
    // Must be saved before setUpDefault runs, because the test expects the built-in items to pick
    // up this line type by its UUID.
    const LineType sodium = cached("Na");
    SpectrumTemplate robust;
    // Set beforehand to show that setUpDefault clears it.
    robust.setNameIDL("ROBUST");
    robust.setUpDefault("Robust");
    const auto items = robust.catalogItems();
    const auto& formulas = SpectrumTemplate::defaultFormulas("Robust");
    ASSERT_EQ(items.size(), 9u);
    ASSERT_EQ(formulas.size(), 9u);
    // items and formulas run in parallel, which is why both sizes are asserted before the loop.
    for (size_t i = 0; i < items.size(); ++i) {
        const auto found = LineType::lineType(items[i].lineTypeUUID);
        ASSERT_TRUE(found) << formulas[i];
        // The UUIDs of most built-in line types are not known here, so each one is compared by
        // formula with a line type built from the same text.
        const LineType expected = LineType::fromDescriptiveString(std::string(formulas[i]), std::nullopt,
                                                                  Support::IonType::cation, std::nullopt,
                                                                  std::nullopt, 0.5);
        EXPECT_EQ(found->formula(), expected.formula()) << formulas[i];
        EXPECT_EQ(items[i].detectionProbability, 1.0);
        EXPECT_EQ(items[i].thresholdModel, ThresholdModel::fermi);
    }
    // The cached sodium line type is used, not a new one; hydrogen is no longer what every item finds.
    EXPECT_EQ(items[3].lineTypeUUID, sodium.uuid);
    // An item whose line type cannot be found falls back to the hydrogen cation, so this shows
    // that the look-up really succeeded.
    EXPECT_NE(items[1].lineType().uuid, LineType::hydrogenCation().uuid);
    EXPECT_EQ(robust.name(), "Default");
    EXPECT_FALSE(robust.nameIDL());
    EXPECT_FALSE(robust.identifier().empty());
    EXPECT_EQ(robust.version(), 3.4f);

    const std::string first = robust.identifier();
    // A second call appends and does not replace: 9 items become 18. Item 9 has the same line type
    // UUID as item 0, so the saved line types are used again, and only the identifier is new.
    robust.setUpDefault("Robust");
    EXPECT_EQ(robust.catalogItems().size(), 18u);
    EXPECT_EQ(robust.catalogItems()[9].lineTypeUUID, items[0].lineTypeUUID);
    EXPECT_NE(robust.identifier(), first);

    struct Kind {
        const char* kind;
        size_t count;
    };
    // The kind is matched with its case: "robust" in small letters gives no items, yet the
    // template is still named "Default".
    for (const auto& k : {Kind{"Ice", 19}, Kind{"Silicate", 12}, Kind{"Silicate_Ice", 16}, Kind{"robust", 0}}) {
        SpectrumTemplate t;
        t.setUpDefault(k.kind);
        EXPECT_EQ(t.catalogItems().size(), k.count) << k.kind;
        EXPECT_EQ(t.name(), "Default");
        for (const auto& item : t.catalogItems()) EXPECT_TRUE(LineType::lineType(item.lineTypeUUID)) << k.kind;
    }
}

TEST(SpectrumTemplate, QueriesResolveEachItemsLineType) {
    EXPECT_FALSE(SpectrumTemplate().contains(LineType::hydrogenCation().uuid));
    // Without a matching line type the result is empty as an optional, not a list of length zero.
    EXPECT_FALSE(SpectrumTemplate().triggerLineTypes(Support::IonType::cation));

    const LineType carbon = cached("C"), chlorine = cached("Cl", Support::IonType::anion);
    // Its UUID belongs to no saved line type, so the item counts as the hydrogen cation. The
    // template therefore contains hydrogen, with shape model 2, but not the UUID the item really
    // holds.
    TemplateType lost;
    lost.lineShapeModel = *LineShapeModel::fromIndex(2);
    // Carbon is listed twice, with models 1 and 3, and the look-up returns that of the first item.
    // Only the first carbon and the chlorine item can trigger.
    const auto t = named("Queries", {lost, itemOf(carbon, *LineShapeModel::fromIndex(1), true),
                                     itemOf(carbon, *LineShapeModel::fromIndex(3)), itemOf(chlorine, {}, true)});
    EXPECT_TRUE(t->contains(LineType::hydrogenCation().uuid));
    EXPECT_FALSE(t->contains(lost.lineTypeUUID));
    EXPECT_EQ(t->lineShapeModel(std::optional(carbon.uuid)), LineShapeModel::fromIndex(1));
    EXPECT_EQ(t->lineShapeModel(std::optional(LineType::hydrogenCation())), LineShapeModel::fromIndex(2));
    EXPECT_FALSE(t->lineShapeModel(std::optional<Support::UUID>()));
    // Argon is a saved line type but no item refers to it, so there is no model.
    EXPECT_FALSE(t->lineShapeModel(std::optional(cached("Ar").uuid)));

    const auto cations = t->triggerLineTypes(Support::IonType::cation);
    ASSERT_TRUE(cations);
    // Of the three cation items just one can trigger. Chlorine can as well, but its line type is
    // an anion, so it appears only in the next query.
    ASSERT_EQ(cations->size(), 1u);
    EXPECT_EQ(cations->front().uuid, carbon.uuid);
    EXPECT_EQ(t->triggerLineTypes(Support::IonType::anion)->front().uuid, chlorine.uuid);
    EXPECT_FALSE(t->triggerLineTypes(Support::IonType::undefined));

    std::vector<std::shared_ptr<SpectrumTemplate>> list{named("a"), named("b")};
    EXPECT_EQ(firstSpectrumTemplate(list, list[1]->uuid()), list[1].get());
    EXPECT_FALSE(firstSpectrumTemplate(list, std::nullopt));
    const auto replacement = named("c");
    // Neither of these two calls may change the list: the first UUID is not in it, and the second
    // call has no template to put in. Only the third one replaces an entry, and the length stays
    // 2.
    replaceSpectrumTemplate(list, replacement->uuid(), replacement);
    replaceSpectrumTemplate(list, list[0]->uuid(), nullptr);
    EXPECT_EQ(list[0]->name(), "a");
    replaceSpectrumTemplate(list, list[0]->uuid(), replacement);
    EXPECT_EQ(list[0]->name(), "c");
    EXPECT_EQ(list.size(), 2u);
}

TEST(SpectrumTemplate, UpgradeOfAnOlderVersionEmptiesTheLineTypeRegistry) {
    SpectrumTemplate library;
    // Only 3.2 lies below the limit of 3.3. It comes last, so the registry shared by all templates
    // is empty again when the test ends.
    for (const float version : {3.3f, 3.4f, 3.2f}) {
        // Filled anew on every pass, so that an empty registry can only come from the upgrade.
        TemplateType::registerLineType(LineType::water(), library, library);
        SpectrumTemplate t;
        t.setVersion(version);
        t.upgradeVersion();
        // The f matters: 3.3 as a float is a little smaller than 3.3 as a double, so a comparison
        // with the double would count version 3.3 as old.
        const bool upgraded = version < 3.3f;
        EXPECT_EQ(t.version(), upgraded ? 3.4f : version);
        EXPECT_EQ(TemplateType::lineTypeRegistry().empty(), upgraded);
    }
}

TEST(SpectrumTemplate, ArchivesInTheProjectDirectory) {
    const CatalogDirectory<SpectrumTemplate> directory("archives");
    auto t = named("Ice", {TemplateType()});
    t->save("tester", true);
    // The second save writes to the same file, since the identifier that names it is kept. It
    // raises the revision to 2 and, having no producer, clears "tester".
    t->save(std::nullopt, true);
    EXPECT_EQ(t->revision(), 2);
    EXPECT_EQ(directory.files(), std::vector<std::string>{t->identifier()});
    EXPECT_EQ(t->lastRevisedBy(), "");

    // Loading by UUID, name and identifier; a name "Default" loads nothing.
    SpectrumTemplate byUUID, byName, byIdentifier, byDefault;
    byUUID.load(std::optional(t->uuid()), true);
    EXPECT_EQ(byUUID.name(), "Ice");
    EXPECT_EQ(byUUID.catalogItems(), t->catalogItems());
    byName.load("Ice", std::nullopt, true);
    EXPECT_EQ(byName.uuid(), t->uuid());
    byIdentifier.loadIdentifier(t->identifier(), true);
    EXPECT_EQ(byIdentifier.revision(), 2);
    byDefault.load("Default", std::nullopt, true);
    EXPECT_EQ(byDefault.name(), "Untitled");
    EXPECT_EQ(SpectrumTemplate::named("Ice")->uuid(), t->uuid());
    // "Default" gives a fresh template and not null, unlike the unknown name "Silicate" below,
    // which logs an error and returns nothing.
    EXPECT_EQ(SpectrumTemplate::named("Default")->name(), "Untitled");
    EXPECT_EQ(SpectrumTemplate::catalogNames(true), std::vector<std::string>{"Ice"});
    EXPECT_TRUE(SpectrumTemplate::exists(t->uuid(), true));
    EXPECT_FALSE(SpectrumTemplate::exists(std::nullopt, true));

    std::string payload;
    EXPECT_EQ(failure([&] { byUUID.load(std::optional(Support::UUID()), true); }, &payload),
              TypeCatalogError::Case::archiveIsUndefined);
    EXPECT_TRUE(payload.starts_with("Template ") && payload.ends_with(" is not archived")) << payload;
    // Archives are indexed by name, so a list of identifiers is refused in this mode; the database
    // mode allows it.
    EXPECT_EQ(failure([] { SpectrumTemplate::identifiers(true); }, &payload),
              TypeCatalogError::Case::uuidAccessNotSupported);
    EXPECT_EQ(payload, "Template cannot be located by its UUID when in archiveSpectrumTemplates mode");

    {
        // The capture lives in its own block and begins just before the call, so exactly one line
        // is expected.
        TestLog::LogCapture log("ChemistryInfo.id", spdlog::level::err);
        EXPECT_FALSE(SpectrumTemplate::named("Silicate"));
        EXPECT_EQ(log.lines(), std::vector<std::string>{
                                   "Error: SpectrumTemplate.loadArchive(name:producer:):116 catalog Silicate does not exist!"});
    }

    // An archive of version 3.2 is saved again by the upgrade; 3.3 stays.
    auto old = named("Old");
    old->setVersion(3.2f);
    old->setIdentifier("old-one");
    // archive() writes the template as it stands, while save() would raise the revision. That
    // keeps the old version number in the file.
    old->archive(directory.path / "old-one");
    auto recent = named("Recent");
    recent->setVersion(3.3f);
    recent->setIdentifier("recent-one");
    recent->archive(directory.path / "recent-one");
    SpectrumTemplate::Operations::removeStaleArchives();
    SpectrumTemplate::upgradeArchives();
    EXPECT_EQ(SpectrumTemplate::unarchive(directory.path / "old-one")->version(), 3.4f);
    // The revision was 0 when the file was written, so 1 means that the upgrade saved it exactly
    // once.
    EXPECT_EQ(SpectrumTemplate::unarchive(directory.path / "old-one")->revision(), 1);
    EXPECT_EQ(SpectrumTemplate::unarchive(directory.path / "recent-one")->version(), 3.3f);

    // Deletion: the file and the index entry go; a name not indexed and no template are errors.
    SpectrumTemplate::deleteCatalog(t.get(), true);
    EXPECT_FALSE(fs::exists(directory.path / t->identifier()));
    // The template itself is still in memory, but its file and index entry are gone, so the second
    // deletion fails and names it.
    EXPECT_EQ(failure([&] { SpectrumTemplate::deleteCatalog(t.get(), true); }, &payload),
              TypeCatalogError::Case::fileDoesNotExist);
    EXPECT_EQ(payload, "SpectrumTemplate.delete(catalog:archive:):412 Template Ice does not exist!");
    // The missing template is reported in the same words in both modes.
    for (const bool archive : {true, false}) {
        EXPECT_EQ(failure([&] { SpectrumTemplate::deleteCatalog(nullptr, archive); }, &payload),
                  TypeCatalogError::Case::archiveIsUndefined);
        EXPECT_EQ(payload, "SpectrumTemplate.delete(catalog:archive:):407 Template object to delete is nil!");
    }
}

TEST(SpectrumTemplate, FailuresWithoutADirectoryOrADatabase) {
    // Both are shared by the whole class and may still hold what an earlier test put there, so
    // they are cleared before anything else.
    SpectrumTemplate::state().directory.write(std::nullopt);
    SpectrumTemplate::state().archivesByName.write({});
    auto t = named("Loose");
    std::string payload;
    EXPECT_EQ(failure([&] { t->save("me", true); }, &payload), TypeCatalogError::Case::directoryDoesNotExist);
    EXPECT_EQ(payload, "SpectrumTemplate.save(producer:archive:):303 Project's directory for SpectrumTemplate "
                       "templates does not exist!");
    // The stamps stay; a database save without a database writes nothing and succeeds.
    EXPECT_EQ(t->revision(), 1);
    EXPECT_EQ(t->lastRevisedBy(), "me");
    EXPECT_FALSE(t->identifier().empty());
    // The same template that could not be archived is saved here without an error, and its
    // revision goes up once more.
    t->save(std::nullopt, false);
    EXPECT_EQ(t->revision(), 2);

    struct Load {
        std::function<void()> call;
        std::string message;
    };
    const Support::UUID id;
    // The lambdas hold t and id by reference, so both must outlive the loop. Each way of loading
    // has its own wording, and "default" in small letters is looked up like any other name.
    const Load loads[] = {
        {[&] { t->load(std::optional(id), false); }, "Spectrum Template " + id.uuidString() + " is not in data base"},
        {[&] { t->load("default", std::nullopt, false); }, "Template default is not in data base"},
        {[&] { t->loadIdentifier("x-1", false); }, "Template ID x-1 is not in data base"},
    };
    for (const auto& load : loads) {
        EXPECT_EQ(failure(load.call, &payload), TypeCatalogError::Case::archiveIsUndefined);
        EXPECT_EQ(payload, load.message);
    }
    // "Default" and a missing UUID return before any search, so they throw nothing and leave the
    // template unchanged.
    t->load("Default", std::nullopt, false);
    t->load(std::nullopt, false);
    EXPECT_EQ(t->name(), "Loose");
    // Without a database the lists are empty and nothing exists, but none of these calls throws,
    // and neither does the deletion at the end.
    EXPECT_TRUE(SpectrumTemplate::catalogNames(false).empty());
    EXPECT_TRUE(SpectrumTemplate::identifiers(false).empty());
    EXPECT_TRUE(SpectrumTemplate::catalogs(false).empty());
    EXPECT_FALSE(SpectrumTemplate::exists(t->uuid(), false));
    SpectrumTemplate::deleteCatalog(t.get(), false);

    EXPECT_EQ(failure([&] { t->archive("/nonexistent-directory/template"); }, &payload),
              TypeCatalogError::Case::archiveError);
    EXPECT_EQ(payload, "Failed to archive template at /nonexistent-directory/template");
    EXPECT_EQ(failure([] { SpectrumTemplate::unarchive("/nonexistent-directory/template"); }, &payload),
              TypeCatalogError::Case::unarchiveError);
    EXPECT_TRUE(payload.ends_with("/nonexistent-directory/template"));

    TestLog::LogCapture log("ChemistryInfo.id", spdlog::level::err);
    // Unlike load(), this look-up does not pass an error on: it writes it to the log and returns
    // null.
    EXPECT_FALSE(SpectrumTemplate::named("Anything"));
    EXPECT_FALSE(log.lines().empty());
    EXPECT_TRUE(log.lines().back().starts_with("Error: ")) << log.lines().back();
}
