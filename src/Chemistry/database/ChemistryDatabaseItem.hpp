#pragma once
// What makes a chemistry record a reference-database record: its look-ups go
// to the one reference database of the chemistry records and catalogs
// (attachReferenceDatabase of TypeCatalog.hpp).

#include <memory>

namespace Support {
class ReferenceDatabase;
}

namespace Chemistry {

std::shared_ptr<Support::ReferenceDatabase> referenceDatabase();

struct ChemistryDatabaseItem {
    static std::shared_ptr<Support::ReferenceDatabase> referenceDatabase() { return Chemistry::referenceDatabase(); }
};

} // namespace Chemistry
