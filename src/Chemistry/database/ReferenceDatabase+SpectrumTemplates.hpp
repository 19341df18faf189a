#pragma once
// The spectrum-template operations of a reference database: the two tables,
// look-ups of templates by UUID, name, IDL name and identifier (each with its
// template types), the listings, the insert-or-update of a whole template (in
// one savepoint with its template types), its deletion, and the operations on
// single template types, among them storing one with its line type resolved
// against the stored line types. Each operation takes the connection from the
// database; every failure is a ReferenceDatabaseError.
//
// Messages go to the "Chemistry" logger: " inserted new template …",
// " updated template …", "matched existing template type … in reference
// database" (info) and "added template type … to reference database".

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/samples/TemplateType.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

bool spectrumTemplateTableExists(const Support::ReferenceDatabase& database);
bool spectrumTemplateTableHasColumn(const Support::ReferenceDatabase& database, const std::string& column);
// "TemplateType", then "SpectrumTemplateTable" (with the columns of the adders).
void createSpectrumTemplateTables(const Support::ReferenceDatabase& database);
void dropSpectrumTemplateTables(const Support::ReferenceDatabase& database);

bool containsSpectrumTemplate(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
// True when exactly one row has the identifier.
bool containsSpectrumTemplateIdentifier(const Support::ReferenceDatabase& database, const std::string& identifier);
std::shared_ptr<SpectrumTemplate> spectrumTemplate(const Support::ReferenceDatabase& database,
                                                   const Support::UUID& uuid);
// The first template of that name; none for no name, without asking for the connection.
std::shared_ptr<SpectrumTemplate> spectrumTemplateNamed(const Support::ReferenceDatabase& database,
                                                        const std::optional<std::string>& name);
std::shared_ptr<SpectrumTemplate> spectrumTemplateWithNameIDL(const Support::ReferenceDatabase& database,
                                                              const std::string& nameIDL);
std::shared_ptr<SpectrumTemplate> spectrumTemplateWithIdentifier(const Support::ReferenceDatabase& database,
                                                                 const std::string& identifier);
std::map<std::string, Support::UUID> spectrumTemplateNameDictionary(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>> spectrumTemplateNames(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>> spectrumTemplateIdentifiers(
    const Support::ReferenceDatabase& database);
// Updates the row of exactly one row's uuid (stored revision + 1), else inserts; with the template types.
void insertOrUpdate(const Support::ReferenceDatabase& database, const SpectrumTemplate& spectrumTemplate);
// The template's row only; its template types stay.
void deleteSpectrumTemplate(const Support::ReferenceDatabase& database, const SpectrumTemplate& spectrumTemplate);

bool templateTypeTableExists(const Support::ReferenceDatabase& database);
bool templateTypeTableHasColumn(const Support::ReferenceDatabase& database, const std::string& column);
bool containsTemplateType(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
void insert(const Support::ReferenceDatabase& database, const TemplateType& templateType);
// The update's result when exactly one row has the uuid, else true after an insert.
bool insertOrUpdate(const Support::ReferenceDatabase& database, const TemplateType& templateType);
std::optional<TemplateType> templateType(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::vector<TemplateType> templateTypes(const Support::ReferenceDatabase& database);
void deleteTemplateType(const Support::ReferenceDatabase& database, const TemplateType& templateType);
// A stored template type for this one: itself when its uuid is stored; else,
// with its line type resolved against the stored ones (an unknown one as the
// hydrogen cation), an equal stored one of that line type, or the copy
// inserted. None when the line type's match is ambiguous.
std::optional<TemplateType> store(const Support::ReferenceDatabase& database, const TemplateType& templateType);

} // namespace Chemistry
