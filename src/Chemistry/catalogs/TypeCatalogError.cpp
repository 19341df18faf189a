/*
 * Builds catalog errors from a case and a detailed message. The case picks a name and a fixed
 * description from two parallel tables, and both go to the base error, while the message stays
 * apart as the payload.
 */
#include "Chemistry/catalogs/TypeCatalogError.hpp"

#include <array>

#include "Support/storage/ReferenceDatabaseError.hpp"

namespace Chemistry {

namespace {
// Entries here and in descriptions follow the declaration order of Case, whose value is the index:
// archiveError is 2 and picks the third entry of each. A new case needs an entry at the same
// position in both.
constexpr std::array<std::string_view, 7> caseNames{"fileDoesNotExist",     "directoryDoesNotExist",
                                                    "archiveError",         "unarchiveError",
                                                    "archiveIsUndefined",   "uuidAccessNotSupported",
                                                    "referenceDatabaseError"};
constexpr std::array<std::string_view, 7> descriptions{
    "File does not exist",        "Catalog directory does mot exist",
    "Archive error",              "Unarchive error",
    "Undefined archive",          "UUID identification of catalog is not supported",
    "Reference database error: "};
} // namespace

std::string_view TypeCatalogError::caseDescription(Case c) { return descriptions[size_t(c)]; }

TypeCatalogError::TypeCatalogError(Case c, std::string payload)
    : TypeCatalogError(c, std::move(payload), std::string(descriptions[size_t(c)])) {}

TypeCatalogError::TypeCatalogError(Case c, std::string payload, const std::string& description)
    : Support::Error(std::string(caseNames[size_t(c)]), description), case_(c), payload_(std::move(payload)) {}

TypeCatalogError TypeCatalogError::referenceDatabaseError(const Support::ReferenceDatabaseError& error) {
    // The database's text goes in twice, as the payload and after the fixed description.
    return TypeCatalogError(Case::referenceDatabaseError, error.description(),
                            std::string(descriptions[size_t(Case::referenceDatabaseError)]) + error.description());
}

} // namespace Chemistry
