/*
 * Converts a bibliographic reference to its bound values and back, for the shared ItemTable code.
 * Both directions walk one list of member pointers.
 */
#include "Chemistry/tables/ReferenceTable.hpp"

#include "Chemistry/catalogs/ChemistryInfo.hpp"

namespace Chemistry {

using namespace ChemistryTable;

namespace {

// The optional texts, column "key" to "doi" in order.
constexpr std::array<std::optional<std::string> Reference::*, 15> texts{
    &Reference::key,       &Reference::author, &Reference::journal, &Reference::publisher, &Reference::school,
    &Reference::institution, &Reference::organization, &Reference::title, &Reference::booktitle, &Reference::note,
    &Reference::year,      &Reference::volume, &Reference::pages,   &Reference::url,       &Reference::doi,
};

} // namespace

// The values follow the column enum: id, type, fifteen texts, then the two stamps, nineteen in
// all.
std::vector<Bound> ReferenceRows::values(const Reference& r, SQLite::Database&) {
    std::vector<Bound> list{r.id().uuidString(), Support::DatabaseValue<ReferenceType>::toDatabase(r.type)};
    for (const auto field : texts) list.emplace_back(r.*field);
    list.emplace_back(ChemistryInfo::buildNumber());
    list.emplace_back(dateText(Support::Date::now()));
    return list;
}

Reference ReferenceRows::itemFrom(const RowReader& row) {
    Reference r(row.uuidOrFresh(id), Support::DatabaseValue<ReferenceType>::fromDatabase(row.integer(type)));
    // Relies on the texts being consecutive columns in the list's order: key is 2, so i = 14 reads
    // column 16, doi.
    for (size_t i = 0; i < texts.size(); ++i) r.*texts[i] = row.optionalText(key + i);
    return r;
}

} // namespace Chemistry
