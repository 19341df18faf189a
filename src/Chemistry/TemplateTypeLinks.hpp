#pragma once
// What the line-type deletion and replacement change in the spectrum-template
// tables: the template-type lists of "SpectrumTemplateTable" (uuid,
// templateTypes, revision, build, lastSaved) and the line type each
// "TemplateType" row expects (uuid, lineTypeUUID, build, updatedAt). Works on
// those columns alone, so it serves every layout of the two tables; a
// database without them has no template types to change.

#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "Support/core/UUID.hpp"

namespace Chemistry::TemplateTypeLinks {

// Whether both tables are there.
bool available(SQLite::Database& db);
// The template-type list of every template whose uuid parses and whose list is not NULL.
std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>> templateTypeLists(SQLite::Database& db);
// Replaces a template's list (build, lastSaved, revision + 1); false without a row.
bool setTemplateTypes(const std::vector<Support::UUID>& templateTypes, const Support::UUID& spectrumTemplate,
                      SQLite::Database& db);
// The template types that expect each line type, in the order of the line types.
std::vector<Support::UUID> templateTypes(const std::vector<Support::UUID>& lineTypes, SQLite::Database& db);
void deleteTemplateTypes(const std::vector<Support::UUID>& templateTypes, SQLite::Database& db);
// Points the template type at another line type (build and updatedAt anew).
void setLineType(const Support::UUID& lineType, const Support::UUID& templateType, SQLite::Database& db);

} // namespace Chemistry::TemplateTypeLinks
