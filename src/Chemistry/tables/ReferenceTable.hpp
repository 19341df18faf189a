#pragma once
// The "Reference" table of the reference database: one row per bibliographic
// reference keyed by its "id" text, with the kind as its number, the fifteen
// optional texts (NULL when absent) and the write stamps "build" and
// "updatedAt", which are never read back. Reference libraries write and read
// their references through it. Every failure is a ReferenceDatabaseError.

#include <array>
#include <string>
#include <vector>

#include "Chemistry/samples/Reference.hpp"
#include "Chemistry/tables/ItemTable.hpp"
#include "Support/storage/ReferenceDatabaseTable.hpp"

namespace Chemistry {

// The columns and row form of "Reference" (ItemTable.hpp).
struct ReferenceRows {
    using Item = Reference;
    static constexpr std::string_view table = "Reference";
    static constexpr std::string_view keyColumn = "id";
    static constexpr std::string_view nameQueryMessage = "type method can not be called on ReferenceTable types";
    static constexpr std::string_view dictionaryName = "Reference";
    enum Id : size_t {
        id, type, key, author, journal, publisher, school, institution, organization, title, booktitle, note, year,
        volume, pages, url, doi, build, updatedAt, columnCount
    };
    static constexpr std::array<ChemistryTable::Column, columnCount> columns{{
        {"id", "TEXT", false, true}, {"type", "INTEGER"}, {"key", "TEXT", true}, {"author", "TEXT", true},
        {"journal", "TEXT", true}, {"publisher", "TEXT", true}, {"school", "TEXT", true},
        {"institution", "TEXT", true}, {"organization", "TEXT", true}, {"title", "TEXT", true},
        {"booktitle", "TEXT", true}, {"note", "TEXT", true}, {"year", "TEXT", true}, {"volume", "TEXT", true},
        {"pages", "TEXT", true}, {"url", "TEXT", true}, {"doi", "TEXT", true}, {"build", "INTEGER"},
        {"updatedAt", "TEXT"},
    }};
    static Support::UUID keyOf(const Item& item) { return item.id(); }
    static Item itemFrom(const ChemistryTable::RowReader& row);
    static std::vector<ChemistryTable::Bound> values(const Item& item, SQLite::Database& db);
};

struct ReferenceTable : ItemTable<ReferenceRows> {
    static std::vector<std::string> addMissingColumns(SQLite::Database&) { return {}; }
};

} // namespace Chemistry

static_assert(Support::ReferenceDatabaseTable<Chemistry::ReferenceTable>);
