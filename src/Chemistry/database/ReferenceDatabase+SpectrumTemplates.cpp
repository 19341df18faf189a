/*
 * Runs the spectrum-template and template-type operations by borrowing a connection through the
 * database's perform, or through its tableExists, columnExists and exists templates, and passing
 * the work to the two table classes. Single look-ups get an optional record and hand out the
 * template it holds, or null. The template writes test for the uuid and then update or insert
 * within one perform call, and log once the write has returned. Storing a template type is the one
 * operation with several stages: it tests the uuid, resolves the line type against the database,
 * then reuses an equal stored type or inserts a linked copy.
 */
#include "Chemistry/database/ReferenceDatabase+SpectrumTemplates.hpp"

#include "Chemistry/tables/ChemistryTable.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypes.hpp"
#include "Chemistry/tables/SpectrumTemplateTable.hpp"
#include "Chemistry/tables/TemplateTypeTable.hpp"
#include "Support/core/errors/Logging.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

namespace {

constexpr auto log = Support::namedLogger<"Chemistry">;

// Turns a missing record into a null pointer, so the look-ups by uuid, IDL name and identifier all
// report "not found" in the same way. The pointer is the record's own; the template is not copied
// here.
std::shared_ptr<SpectrumTemplate> template_(std::optional<SpectrumTemplateRecord> record) {
    return record ? record->library : nullptr;
}

} // namespace

bool spectrumTemplateTableExists(const Support::ReferenceDatabase& database) {
    return database.tableExists<SpectrumTemplateTable>();
}

bool spectrumTemplateTableHasColumn(const Support::ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<SpectrumTemplateTable>(column);
}

void createSpectrumTemplateTables(const Support::ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        TemplateTypeTable::create(db);
        // The table has to exist before columns can be added to it, so the column step comes last.
        // Keep the three steps in this order.
        SpectrumTemplateTable::create(db);
        (void)SpectrumTemplateTable::addMissingColumns(db);
    });
}

void dropSpectrumTemplateTables(const Support::ReferenceDatabase& database) {
    database.perform([](SQLite::Database& db) {
        TemplateTypeTable::drop(db);
        SpectrumTemplateTable::drop(db);
    });
}

bool containsSpectrumTemplate(const Support::ReferenceDatabase& database, const Support::UUID& uuid) {
    return database.perform([&](SQLite::Database& db) { return SpectrumTemplateTable::exists(uuid, db); });
}

// The string goes to the overload of exists that tests identifiers. A string given to query, as in
// spectrumTemplateNamed, is taken as a name instead, so the two texts are not interchangeable.
bool containsSpectrumTemplateIdentifier(const Support::ReferenceDatabase& database, const std::string& identifier) {
    return database.perform([&](SQLite::Database& db) { return SpectrumTemplateTable::exists(identifier, db); });
}

std::shared_ptr<SpectrumTemplate> spectrumTemplate(const Support::ReferenceDatabase& database,
                                                   const Support::UUID& uuid) {
    return database.perform([&](SQLite::Database& db) { return template_(SpectrumTemplateTable::query(uuid, db)); });
}

std::shared_ptr<SpectrumTemplate> spectrumTemplateNamed(const Support::ReferenceDatabase& database,
                                                        const std::optional<std::string>& name) {
    if (!name) return nullptr;
    return database.perform([&](SQLite::Database& db) -> std::shared_ptr<SpectrumTemplate> {
        auto found = SpectrumTemplateTable::query(*name, db);
        // A name need not be unique, so the query gives a list, and the first entry wins. The test
        // for an empty list must come first, because front() on an empty vector is undefined.
        return found.empty() ? nullptr : found.front().library;
    });
}

std::shared_ptr<SpectrumTemplate> spectrumTemplateWithNameIDL(const Support::ReferenceDatabase& database,
                                                              const std::string& nameIDL) {
    return database.perform(
        [&](SQLite::Database& db) { return template_(SpectrumTemplateTable::queryIDLName(nameIDL, db)); });
}

std::shared_ptr<SpectrumTemplate> spectrumTemplateWithIdentifier(const Support::ReferenceDatabase& database,
                                                                 const std::string& identifier) {
    return database.perform(
        [&](SQLite::Database& db) { return template_(SpectrumTemplateTable::queryIdentifier(identifier, db)); });
}

std::map<std::string, Support::UUID> spectrumTemplateNameDictionary(const Support::ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return SpectrumTemplateTable::getNameDictionary(db); });
}

std::vector<std::pair<std::string, Support::UUID>> spectrumTemplateNames(const Support::ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return SpectrumTemplateTable::nameList(db); });
}

std::vector<std::pair<std::string, Support::UUID>> spectrumTemplateIdentifiers(
    const Support::ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return SpectrumTemplateTable::identifierList(db); });
}

void insertOrUpdate(const Support::ReferenceDatabase& database, const SpectrumTemplate& spectrumTemplate) {
    database.perform([&](SQLite::Database& db) {
        // The test and the write share one connection and one callback. The uuid alone decides
        // between them: a template with a changed name but a stored uuid is an update.
        if (SpectrumTemplateTable::exists(spectrumTemplate.uuid(), db)) {
            (void)SpectrumTemplateTable::update(spectrumTemplate, db);
            log()->info(" updated template {}", spectrumTemplate.name());
        } else {
            SpectrumTemplateTable::insert(spectrumTemplate, db);
            // Logged after the insert, so an insert that throws leaves no message claiming
            // success.
            log()->info(" inserted new template {}", spectrumTemplate.name());
        }
    });
}

void deleteSpectrumTemplate(const Support::ReferenceDatabase& database, const SpectrumTemplate& spectrumTemplate) {
    database.perform([&](SQLite::Database& db) { SpectrumTemplateTable::deleteItems({spectrumTemplate.uuid()}, db); });
}

bool templateTypeTableExists(const Support::ReferenceDatabase& database) {
    return database.tableExists<TemplateTypeTable>();
}

bool templateTypeTableHasColumn(const Support::ReferenceDatabase& database, const std::string& column) {
    return database.columnExists<TemplateTypeTable>(column);
}

bool containsTemplateType(const Support::ReferenceDatabase& database, const Support::UUID& uuid) {
    return database.exists<TemplateTypeTable>(uuid);
}

// Makes no test for a stored uuid first; a caller who cannot rule that out has insertOrUpdate
// below.
void insert(const Support::ReferenceDatabase& database, const TemplateType& templateType) {
    database.perform([&](SQLite::Database& db) { TemplateTypeTable::insert(templateType, db); });
}

bool insertOrUpdate(const Support::ReferenceDatabase& database, const TemplateType& templateType) {
    return database.perform([&](SQLite::Database& db) {
        // Here the update's result is passed on, so false can only come from this branch; the
        // insert branch reports failure by throwing and otherwise gives true.
        if (TemplateTypeTable::exists(templateType.uuid, db)) return TemplateTypeTable::update(templateType, db);
        TemplateTypeTable::insert(templateType, db);
        return true;
    });
}

std::optional<TemplateType> templateType(const Support::ReferenceDatabase& database, const Support::UUID& uuid) {
    return database.perform([&](SQLite::Database& db) { return TemplateTypeTable::query(uuid, db); });
}

std::vector<TemplateType> templateTypes(const Support::ReferenceDatabase& database) {
    return database.perform([](SQLite::Database& db) { return TemplateTypeTable::queryAll(db); });
}

void deleteTemplateType(const Support::ReferenceDatabase& database, const TemplateType& templateType) {
    database.perform([&](SQLite::Database& db) { TemplateTypeTable::deleteItem(templateType, db); });
}

// Works in three stages: the uuid test, the resolving of the line type, and the search for an
// equal type with an insert as the last resort. Callers should go on with the returned value
// rather than their argument, since it may be another stored type or a copy with a different line
// type uuid.
std::optional<TemplateType> store(const Support::ReferenceDatabase& database, const TemplateType& templateType) {
    // A stored uuid settles the matter at once: the argument itself is returned, without reading
    // the row or comparing its content.
    if (database.perform([&](SQLite::Database& db) { return TemplateTypeTable::exists(templateType.uuid, db); }))
        return templateType;
    const LineType wanted = templateType.lineType();
    // resolve takes the database rather than a connection, so it is called between the two perform
    // calls. Without a match the function leaves here, before anything is written.
    const auto matched = resolve(database, wanted, std::nullopt, std::nullopt);
    if (!matched) return std::nullopt;
    TemplateType linked = templateType;
    // The link is set before the search, because the search goes by this uuid. If the argument
    // refers to line type A and the database holds the matching one as B, the candidates are the
    // template types of B, and an inserted copy refers to B too.
    linked.lineTypeUUID = matched->uuid;
    return database.perform([&](SQLite::Database& db) {
        for (auto& stored : TemplateTypeTable::templateTypes(linked.lineTypeUUID, db))
            if (stored == linked) {
                log()->info("matched existing template type {} in reference database", stored.description());
                return stored;
            }
        // Reached only when no candidate was equal. The copy keeps the uuid of the argument; only
        // its line type uuid was replaced.
        TemplateTypeTable::insert(linked, db);
        log()->info("added template type {} to reference database", linked.description());
        return linked;
    });
}

} // namespace Chemistry
