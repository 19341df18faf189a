#pragma once
// The line-type operations of a reference database: look-ups, storing a line
// type with the libraries and templates that use it, resolving a line type met
// in a library, template or spectrum to the stored one (by UUID, molecule,
// alternative formula, descriptive string, or else adding it), and deleting
// line types together with the template types and library members that refer
// to them. Each operation takes the connection from the database; every
// failure is a ReferenceDatabaseError. Writes of several statements run in
// one savepoint, so a failure leaves the tables as they were.
//
// Messages go to the "Chemistry" logger: "Compatible type exist for …",
// "ambiguous line type … (molecule|alternative|descriptive string)" (debug),
// "added new line type …" and " update library …" (info).

#include <optional>
#include <string>
#include <vector>

#include "Chemistry/lines/LineType.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

// The name and identifier of a line-type library or spectrum template that a
// stored line type records as its user.
struct CatalogLabel {
    std::string name;
    std::string identifier;
};

bool lineTypeTableExists(const Support::ReferenceDatabase& database);
bool lineTypeColumnExists(const Support::ReferenceDatabase& database, const std::string& column);
bool lineTypeExists(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
std::optional<LineType> lineType(const Support::ReferenceDatabase& database, const Support::UUID& uuid);
// Lists: none instead of an empty list.
std::optional<std::vector<LineType>> allLineTypes(const Support::ReferenceDatabase& database);
std::optional<std::vector<LineType>> lineTypes(const Support::ReferenceDatabase& database,
                                               const std::vector<Support::UUID>& uuids);
std::optional<std::vector<LineType>> lineTypesWithMass(const Support::ReferenceDatabase& database, double mass,
                                                       Support::IonType ionType);
std::optional<std::vector<LineType>> lineTypesWithIonType(const Support::ReferenceDatabase& database,
                                                          Support::IonType ionType);
std::optional<std::vector<LineType>> lineTypesWithDescriptiveString(const Support::ReferenceDatabase& database,
                                                                    const std::string& descriptiveString,
                                                                    Support::IonType ionType);
std::optional<std::vector<LineType>> lineTypesWithClusterType(const Support::ReferenceDatabase& database,
                                                              const Support::UUID& clusterTypeUUID,
                                                              int64_t clusterLength, Support::IonType ionType);
// By ordered formula; when none matches, by alternative formula.
std::optional<std::vector<LineType>> lineTypesWithMolecule(const Support::ReferenceDatabase& database,
                                                           const Molecule& molecule, Support::IonType ionType,
                                                           int64_t degreeOfIonisation);
// The stored candidates for a line type (by descriptive string for an unknown structure).
std::optional<std::vector<LineType>> lineTypesMatching(const Support::ReferenceDatabase& database,
                                                       const std::optional<LineType>& lineType);

// A new row, then its usage columns from `info`.
void insert(const Support::ReferenceDatabase& database, const LineType& lineType);
// Updates the stored row (false when no row changed), writes nothing for a
// UUID listed as compatible (true), inserts otherwise (true).
bool insertOrUpdate(const Support::ReferenceDatabase& database, const LineType& lineType);
// Writes every stored line type back (derived columns and stamps anew).
void refreshAllLineTypes(const Support::ReferenceDatabase& database);
// The stored line type that stands for this one; none when a search is
// ambiguous. One that nothing matches is added with the library and template
// as its users, and returned.
std::optional<LineType> resolve(const Support::ReferenceDatabase& database, const LineType& lineType,
                                const std::optional<CatalogLabel>& library,
                                const std::optional<CatalogLabel>& spectrumTemplate);

// Removes the template types that expect these line types from every spectrum
// template and deletes them, removes the line types from every line-type
// library and deletes their rows.
void deleteLineTypes(const Support::ReferenceDatabase& database, const std::vector<Support::UUID>& uuids);
void deleteLineTypes(const Support::ReferenceDatabase& database, const std::vector<LineType>& lineTypes);
void deleteLineType(const Support::ReferenceDatabase& database, const LineType& lineType);

} // namespace Chemistry
