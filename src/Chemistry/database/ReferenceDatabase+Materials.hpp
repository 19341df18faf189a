#pragma once
// The material operations of a reference database: a material saved (updated
// when its id is stored, else inserted; the kind logged), looked up by id,
// listed by kind or in full, and the kinds listed. Every failure is a
// ReferenceDatabaseError and nothing is logged for a write that failed.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Chemistry/samples/Material.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

void upsert(const Support::ReferenceDatabase& database, const Material& material);
std::optional<Material> material(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
// The materials of that kind; an empty list for no kind, without the connection.
std::vector<Material> materials(const Support::ReferenceDatabase& database, const std::optional<std::string>& kind);
std::vector<Material> materials(const Support::ReferenceDatabase& database);
std::vector<std::string> materialKinds(const Support::ReferenceDatabase& database);
std::vector<std::pair<std::string, Support::UUID>> materialList(const Support::ReferenceDatabase& database);
bool materialExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
void deleteMaterial(const Support::ReferenceDatabase& database, const Material& material);
bool materialTableExists(const Support::ReferenceDatabase& database);
bool materialColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
// The table in its current layout (with "name").
void createMaterialTable(const Support::ReferenceDatabase& database);
void dropMaterialTable(const Support::ReferenceDatabase& database);

} // namespace Chemistry
