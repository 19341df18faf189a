#pragma once
// The reference-database tests of the chemistry records and catalogs: every
// chemistry table of a fresh in-memory database, made by `create` and every
// column adder, attached as the records' reference database for the test and
// detached after it, with the records' caches emptied on both sides.

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/tables/ClusterTypeTable.hpp"
#include "Chemistry/tables/CompatibilityTable.hpp"
#include "Chemistry/clusters/CompositionType.hpp"
#include "Chemistry/tables/CompositionTypeTable.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"
#include "Chemistry/database/ReferenceDatabase+ClusterTypes.hpp"
#include "Chemistry/database/ReferenceDatabase+CompositionType.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypeLibrary.hpp"
#include "Chemistry/catalogs/TypeCatalog.hpp"
#include "ReferenceTablesFixture.hpp"

// A cation line type of the formula (descriptive-string notation) at its molecule's mass.
inline Chemistry::LineType lineTypeOf(const char* formula) {
    Chemistry::LineType l;
    l.molecule = Chemistry::Molecule::ofDescriptiveString(formula, 0);
    l.mass = l.molecule.mass();
    return l;
}

class AttachedReferenceDatabase : public ReferenceTables {
protected:
    void SetUp() override {
        ReferenceTables::SetUp();
        Chemistry::createLineTypeTables(*mock);
        Chemistry::LineTypeTable::addMissingColumns(*db);
        Chemistry::createClusterTypeTables(*mock);
        Chemistry::createCompositionTypeTables(*mock);
        Chemistry::CompatibilityTable::create(*db);
        Chemistry::attachReferenceDatabase(mock);
        resetCaches();
    }
    void TearDown() override {
        Chemistry::attachReferenceDatabase(nullptr);
        resetCaches();
    }
    static void resetCaches() {
        Chemistry::LineType::resetPreloadedLineTypes();
        Chemistry::ClusterType::resetCache();
        Chemistry::CompositionType::resetCache();
    }
    int64_t rows(const std::string& table, const Support::UUID& uuid) {
        return number("SELECT count(*) FROM \"" + table + "\" WHERE uuid = '" + uuid.uuidString() + "'");
    }
};
