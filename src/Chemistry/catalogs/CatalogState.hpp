#pragma once
// The process-wide state of the chemistry catalog kinds: each kind's indexes
// of its archives and its directory (root/<typeName> once a project opens),
// and the one reference database of the chemistry records and catalogs.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Chemistry/catalogs/CatalogFiles.hpp"
#include "Support/core/concurrency/Synchronized.hpp"

namespace Support {
class ReferenceDatabase;
}

namespace Chemistry {

// The process-wide state of one catalog kind.
class CatalogState {
public:
    explicit CatalogState(std::string typeName);
    Support::Synchronized<std::map<std::string, CatalogPath>> archivesByName;
    Support::Synchronized<std::map<std::string, CatalogPath>> archivesByNameIDL;
    Support::Synchronized<std::map<std::string, Support::UUID>> uuidsByName;
    Support::Synchronized<std::optional<CatalogPath>> directory;
    const std::string& typeName() const { return typeName_; }

private:
    std::string typeName_;
};

// Sets every kind's directory to root/<typeName> (when a project opens).
void setCatalogDirectories(const std::optional<CatalogPath>& root);
// The reference database of the chemistry records and catalogs; none until attached.
void attachReferenceDatabase(std::shared_ptr<Support::ReferenceDatabase> database);
std::shared_ptr<Support::ReferenceDatabase> referenceDatabase();

} // namespace Chemistry
