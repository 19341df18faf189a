#pragma once
// The one error of the chemistry catalogs' operations. Its description is the
// fixed text of its case; the detailed message (operation, site number and
// what went wrong) travels as the payload, for logs and alerts.

#include <string>
#include <string_view>

#include "Support/core/errors/Error.hpp"

namespace Support {
class ReferenceDatabaseError;
}

namespace Chemistry {

class TypeCatalogError : public Support::Error {
public:
    enum class Case {
        fileDoesNotExist,
        directoryDoesNotExist,
        archiveError,
        unarchiveError,
        archiveIsUndefined,
        uuidAccessNotSupported,
        referenceDatabaseError,
    };

    static TypeCatalogError fileDoesNotExist(std::string text) { return {Case::fileDoesNotExist, std::move(text)}; }
    static TypeCatalogError directoryDoesNotExist(std::string text) {
        return {Case::directoryDoesNotExist, std::move(text)};
    }
    static TypeCatalogError archiveError(std::string text) { return {Case::archiveError, std::move(text)}; }
    static TypeCatalogError unarchiveError(std::string text) { return {Case::unarchiveError, std::move(text)}; }
    static TypeCatalogError archiveIsUndefined(std::string text) { return {Case::archiveIsUndefined, std::move(text)}; }
    static TypeCatalogError uuidAccessNotSupported(std::string text) {
        return {Case::uuidAccessNotSupported, std::move(text)};
    }
    // Carries the database's error; its description follows the case's text.
    static TypeCatalogError referenceDatabaseError(const Support::ReferenceDatabaseError& error);

    Case errorCase() const noexcept { return case_; }
    // The detailed message ("ClusterTypeLibrary.loadArchive(name:producer:):116 catalog X does not exist!").
    const std::string& payload() const noexcept { return payload_; }
    static std::string_view caseDescription(Case c);

private:
    TypeCatalogError(Case c, std::string payload);
    TypeCatalogError(Case c, std::string payload, const std::string& description);
    Case case_;
    std::string payload_;
};

} // namespace Chemistry
