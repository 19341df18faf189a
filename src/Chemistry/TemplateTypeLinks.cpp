/*
 * Reads and changes the links from spectrum templates to template types and from template types to
 * line types, by SQL on the two tables and with no state kept between calls. A caller can go from
 * line types to the template types that expect them, and then either take those out of the stored
 * lists and delete their rows, or point them at another line type. No function ties its work to
 * another's, so a change made of several calls is all or nothing only within a savepoint of the
 * caller's.
 */
#include "Chemistry/TemplateTypeLinks.hpp"

#include <array>

#include "Chemistry/ChemistryInfo.hpp"
#include "Chemistry/ChemistryTable.hpp"
#include "Chemistry/LineTypeLibraryTable.hpp"
#include "Chemistry/UUIDArray.hpp"

namespace Chemistry::TemplateTypeLinks {

using namespace ChemistryTable;
namespace SQL = Support::ReferenceDatabaseSQL;

namespace {
constexpr std::string_view templates = "SpectrumTemplateTable";
constexpr std::string_view types = "TemplateType";
} // namespace

// The other functions name these tables in their SQL without checking, and SQLite refuses a
// statement on a missing table, so ask this first.
bool available(SQLite::Database& db) { return SQL::tableExists(db, templates) && SQL::tableExists(db, types); }

std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>> templateTypeLists(SQLite::Database& db) {
    static constexpr std::array<std::string_view, 2> wanted{"uuid", "templateTypes"};
    return SQL::withStatement(db, "SELECT * FROM " + q(templates), [&](SQLite::Statement& s) {
        // The positions 0 and 1 used below are those in `wanted`, not those of the columns that
        // SELECT * returns.
        const RowLayout layout(s, templates, wanted);
        std::vector<std::pair<Support::UUID, std::vector<Support::UUID>>> lists;
        while (s.executeStep()) {
            const RowReader row(s, layout);
            const auto uuid = Support::UUID::parse(row.text(0));
            if (!uuid || row.isNull(1)) continue;
            // A blob whose archive has a null root gives no value, and its row is left out. A
            // stored empty list is a value, so that template is returned with no uuids.
            auto stored = row.decoded(1, [](const std::vector<uint8_t>& blob) { return UUIDArray::fromBlob(blob); });
            if (stored) lists.emplace_back(*uuid, std::move(stored->uuids));
        }
        return lists;
    });
}

bool setTemplateTypes(const std::vector<Support::UUID>& list, const Support::UUID& spectrumTemplate,
                      SQLite::Database& db) {
    static constexpr std::array<std::string_view, 1> wanted{"revision"};
    // The revision is read first because the new one is computed from it: a stored 4 is written
    // back as 5.
    const auto stored = SQL::withStatement(
        db, "SELECT " + q("revision") + " FROM " + q(templates) + " WHERE " + q("uuid") + " = ?",
        [&](SQLite::Statement& s) -> std::optional<int64_t> {
            s.bind(1, spectrumTemplate.uuidString());
            const RowLayout layout(s, templates, wanted);
            if (!s.executeStep()) return std::nullopt;
            return RowReader(s, layout).integer(0);
        });
    if (!stored) return false;
    // The values stand in the order of the question marks. True needs exactly one changed row, so
    // it also tells the caller that the uuid was unique.
    return execute(db,
                   "UPDATE " + q(templates) + " SET " + q("build") + " = ?, " + q("lastSaved") + " = ?, " +
                       q("revision") + " = ?, " + q("templateTypes") + " = ? WHERE " + q("uuid") + " = ?",
                   {ChemistryInfo::buildNumber(), dateText(Support::Date::now()), nextRevision(*stored),
                    UUIDArray{list}.blobValue(), spectrumTemplate.uuidString()}) == 1;
}

std::vector<Support::UUID> templateTypes(const std::vector<Support::UUID>& lineTypes, SQLite::Database& db) {
    static constexpr std::array<std::string_view, 1> wanted{"uuid"};
    std::vector<Support::UUID> found;
    // One query for each line type keeps the result in the order of the input. A line type given
    // twice yields its template types twice, and one that no row expects adds nothing.
    for (const auto& lineType : lineTypes)
        SQL::withStatement(db, "SELECT " + q("uuid") + " FROM " + q(types) + " WHERE " + q("lineTypeUUID") + " = ?",
                           [&](SQLite::Statement& s) {
                               s.bind(1, lineType.uuidString());
                               const RowLayout layout(s, types, wanted);
                               while (s.executeStep())
                                   found.push_back(RowReader(s, layout).uuidOrFresh(0));
                           });
    return found;
}

void deleteTemplateTypes(const std::vector<Support::UUID>& list, SQLite::Database& db) {
    // Only the rows go. Template lists that still name these uuids stay as they are until
    // setTemplateTypes rewrites them.
    for (const auto& uuid : list) SQL::deleteRows(db, types, "uuid", uuid.uuidString());
}

// A uuid without a row changes nothing, and the caller is not told.
void setLineType(const Support::UUID& lineType, const Support::UUID& templateType, SQLite::Database& db) {
    execute(db,
            "UPDATE " + q(types) + " SET " + q("lineTypeUUID") + " = ?, " + q("build") + " = ?, " + q("updatedAt") +
                " = ? WHERE " + q("uuid") + " = ?",
            {lineType.uuidString(), ChemistryInfo::buildNumber(), dateText(Support::Date::now()),
             templateType.uuidString()});
}

} // namespace Chemistry::TemplateTypeLinks
