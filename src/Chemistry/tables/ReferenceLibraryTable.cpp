/*
 * Supplies what the shared LibraryTable code needs to store reference libraries: the column
 * layout, the values a library writes for itself, and the building of a library from a row. The
 * id, the creation stamp and the member list are not among the written values here, and
 * libraryFrom() leaves the references unset.
 */
#include "Chemistry/tables/ReferenceLibraryTable.hpp"

#include <array>

#include "Chemistry/catalogs/ChemistryInfo.hpp"

namespace Chemistry {

using namespace ChemistryTable;

namespace {

// Must keep the order of the columns array below, since libraryFrom() reads by these positions.
enum Id : size_t {
    id, createdOn, libraryName, libraryIDLName, libraryIdentifier, version, revision, build, lastSaved,
    lastRevisedBy, references, privateAccess, isDefault, columnCount
};

constexpr std::array<Column, columnCount> columns{
    LibraryColumns::key("id"),      LibraryColumns::createdOn, LibraryColumns::libraryName,
    LibraryColumns::libraryIDLName, LibraryColumns::libraryIdentifier, LibraryColumns::version,
    LibraryColumns::revision,       LibraryColumns::build,     LibraryColumns::lastSaved,
    LibraryColumns::lastRevisedBy,  LibraryColumns::members("references"), LibraryColumns::privateAccess,
    LibraryColumns::isDefault};

constexpr std::array<std::string_view, columnCount> names = columnNames(columns);

} // namespace

// Built on the first call and shared by later ones. The strings are matched by position; the last
// names the key column, "id".
const LibraryRows::Layout& ReferenceLibraryRows::layout() {
    static const LibraryRows::Layout value{table, columns, names, "libraryIDLName", "references", "lastSaved",
                                           "libraryName", "libraryIdentifier", "id"};
    return value;
}

// The revision comes from the caller, not from the library, so the stored count decides. Build
// number and save time are taken at the moment of writing; the library object keeps its old ones.
std::vector<std::pair<std::string_view, Bound>> ReferenceLibraryRows::ownValues(const Library& l,
                                                                                int64_t storedRevision) {
    return {{"libraryName", l.name()},
            {"libraryIDLName", Bound()},
            {"libraryIdentifier", std::string()},
            {"version", double(l.version())},
            {"revision", storedRevision},
            {"build", ChemistryInfo::buildNumber()},
            {"lastSaved", dateText(Support::Date::now())},
            {"lastRevisedBy", l.lastRevisedBy()},
            {"privateAccess", l.privateAccess()},
            {"isDefault", l.isDefault()}};
}

std::shared_ptr<ReferenceLibrary> ReferenceLibraryRows::libraryFrom(const RowReader& row) {
    auto l = std::make_shared<Library>();
    const auto parsed = Support::UUID::parse(row.text(id));
    // Nothing may be read through parsed when it is empty, so fail() has to leave the function
    // here.
    if (!parsed) row.fail(id, "the text is not a UUID");
    l->setUUID(*parsed);
    l->setName(row.text(libraryName));
    // The version was widened from float to double when written, so narrowing it returns exactly
    // the same float.
    l->setVersion(static_cast<float>(row.real(version)));
    l->setRevision(row.integer(revision));
    l->setLastSaved(row.date(lastSaved));
    l->setLastRevisedBy(row.text(lastRevisedBy));
    l->setPrivateAccess(row.boolean(privateAccess));
    l->setIsDefault(row.boolean(isDefault));
    return l;
}

} // namespace Chemistry
