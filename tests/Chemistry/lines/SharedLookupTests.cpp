#include <gtest/gtest.h>

#include <sqlite3.h>

#include "../ReferenceTablesFixture.hpp"
#include "Chemistry/catalogs/CatalogState.hpp"
#include "Chemistry/lines/LineType.hpp"
#include "Chemistry/lines/LineTypeLibrary.hpp"
#include "Chemistry/samples/SpectrumTemplate.hpp"
#include "Chemistry/tables/LineTypeTable.hpp"

using namespace Chemistry;

namespace {

// Counts the statements the connection runs.
int countStatement(unsigned, void* context, void*, void*) {
    ++*static_cast<int*>(context);
    return 0;
}

LineType typeOfMass(double mass) {
    LineType type;
    type.mass = mass;
    type.massRange = {mass - 0.5, mass, mass + 0.5};
    type.shortName = "T" + std::to_string(int(mass));
    return type;
}

} // namespace

// The shared look-up hands out the cached line type itself: a second hit is
// the same object and asks the database nothing; the copying look-up gives
// equal values. Saving the type again caches a new object and leaves the
// one handed out before as it was.
TEST_F(ReferenceTables, SharedLineTypeLookUpQueriesOnlyOnAMiss) {
    LineTypeTable::create(*db);
    LineTypeTable::addMissingColumns(*db);
    attachReferenceDatabase(mock);
    auto type = typeOfMass(23);
    type.save();
    LineType::resetPreloadedLineTypes();

    int statements = 0;
    sqlite3_trace_v2(db->getHandle(), SQLITE_TRACE_STMT, countStatement, &statements);
    const auto revision = LineType::cachedLineTypesRevision();
    const auto first = LineType::sharedLineType(type.uuid);
    ASSERT_TRUE(first);
    EXPECT_GT(statements, 0); // fetched from the database once
    EXPECT_NE(LineType::cachedLineTypesRevision(), revision);
    const int afterMiss = statements;
    const auto revisionAfterMiss = LineType::cachedLineTypesRevision();

    const auto second = LineType::sharedLineType(type.uuid);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(LineType::lineType(type.uuid), *first);
    EXPECT_EQ(first->mass, 23);
    EXPECT_EQ(statements, afterMiss); // hits ask nothing
    EXPECT_EQ(LineType::cachedLineTypesRevision(), revisionAfterMiss);

    auto heavier = type;
    heavier.mass = 24;
    heavier.save();
    EXPECT_EQ(first->mass, 23);
    EXPECT_EQ(LineType::sharedLineType(type.uuid)->mass, 24);
    EXPECT_FALSE(LineType::sharedLineType(Support::UUID()));

    sqlite3_trace_v2(db->getHandle(), 0, nullptr, nullptr);
    attachReferenceDatabase(nullptr);
    LineType::resetPreloadedLineTypes();
}

// The shared item lists: the same list until new items are set, the copying
// accessor unchanged, and a list handed out keeps its items.
TEST(SharedCatalogItems, OneListPerSetOfItems) {
    LineTypeLibrary library;
    EXPECT_TRUE(library.sharedCatalogItems()->empty());
    library.setCatalogItems({typeOfMass(1), typeOfMass(2)});
    const auto held = library.sharedCatalogItems();
    EXPECT_EQ(library.sharedCatalogItems(), held);
    EXPECT_EQ(library.catalogItems(), *held);
    library.setCatalogItems({typeOfMass(3)});
    EXPECT_NE(library.sharedCatalogItems(), held);
    ASSERT_EQ(held->size(), 2u);
    EXPECT_EQ((*held)[1].mass, 2);
    EXPECT_EQ(library.catalogItems().size(), 1u);

    SpectrumTemplate spectrumTemplate;
    EXPECT_TRUE(spectrumTemplate.sharedCatalogItems()->empty());
    TemplateType item;
    item.massMargin = 0.25;
    spectrumTemplate.setCatalogItems({item});
    const auto items = spectrumTemplate.sharedCatalogItems();
    EXPECT_EQ(spectrumTemplate.sharedCatalogItems(), items);
    EXPECT_EQ(spectrumTemplate.catalogItems().at(0).massMargin, 0.25);
    spectrumTemplate.setCatalogItems({});
    EXPECT_EQ(items->size(), 1u);
}
