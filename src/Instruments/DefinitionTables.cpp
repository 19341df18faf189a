/*
 * Stores artefact and electrode definitions in two SQLite tables keyed by uuid text, and looks up
 * single electrodes in the reference database. Both tables work alike: a shared column list fixes
 * the order for SELECT and INSERT, a row function reads the columns back by position, and the
 * select helper runs the statement and collects the results. Name lists and dictionaries use a
 * shorter two-column query. The create step has to come before any row access, and the caller
 * supplies the open database except in the electrode look-up, which fetches its own.
 */
#include "Instruments/DefinitionTables.hpp"

#include "Support/storage/ReferenceDatabase.hpp"
#include "Support/storage/ReferenceDatabaseSQL.hpp"

namespace Instruments {

namespace SQL = Support::ReferenceDatabaseSQL;

namespace {

// Quoting is required, not cosmetic: column names such as "index" and "end" are SQL keywords and
// would not parse bare in these statements.
std::string q(std::string_view name) { return SQL::quoteIdentifier(name); }

// Text that does not parse gives a default-constructed UUID, so the row still yields a record.
// namePairs treats the same situation differently and drops the row.
Support::UUID uuidOrFresh(const std::string& text) { return Support::UUID::parse(text).value_or(Support::UUID()); }

// The rows of a SELECT with the uuid text bound as its one parameter (or none).
template <typename Row>
std::vector<std::invoke_result_t<Row, SQLite::Statement&>> select(SQLite::Database& db, const std::string& sql,
                                                                  const std::optional<std::string>& parameter,
                                                                  Row&& row) {
    // Bind positions in SQLite count from 1, while getColumn counts from 0. Each row is converted
    // to an owned value before the next step, because column data belongs to the current row. An
    // empty result set gives an empty vector.
    return SQL::withStatement(db, sql, [&](SQLite::Statement& statement) {
        if (parameter) statement.bind(1, *parameter);
        std::vector<std::invoke_result_t<Row, SQLite::Statement&>> items;
        while (statement.executeStep()) items.push_back(row(statement));
        return items;
    });
}

// Selects uuid first but returns the name first. Repeated names are all kept, and as the query has
// no ORDER BY, callers cannot rely on any order.
std::vector<std::pair<std::string, Support::UUID>> namePairs(SQLite::Database& db, std::string_view table,
                                                             std::string_view nameColumn) {
    const auto rows = select(db, "SELECT " + q("uuid") + ", " + q(nameColumn) + " FROM " + q(table), std::nullopt,
                             [](SQLite::Statement& s) {
                                 return std::pair{s.getColumn(0).getString(), s.getColumn(1).getString()};
                             });
    std::vector<std::pair<std::string, Support::UUID>> pairs;
    // A row whose uuid text does not parse is left out, so the list can be shorter than the table.
    for (const auto& [uuid, name] : rows)
        if (auto parsed = Support::UUID::parse(uuid)) pairs.emplace_back(name, *parsed);
    return pairs;
}

// Reduces a list with possible duplicates to one uuid per name: ("A", u1), ("A", u2) gives A → u1,
// since emplace does not overwrite. Which uuid comes first depends on the row order SQLite happens
// to return.
std::map<std::string, Support::UUID> firstByName(const std::vector<std::pair<std::string, Support::UUID>>& pairs) {
    std::map<std::string, Support::UUID> dictionary;
    for (const auto& [name, uuid] : pairs) dictionary.emplace(name, uuid); // the first one stays
    return dictionary;
}

// Positions 0 to 3 follow artefactColumns. The final constructor argument has no column, so it is
// 0 for every loaded artefact, and the record's first member is left at its default.
ArtefactRecord artefactRow(SQLite::Statement& s) {
    return {{}, std::make_shared<Waveforms::ArtefactDefinition>(uuidOrFresh(s.getColumn(0).getString()),
                                                                s.getColumn(1).getString(), s.getColumn(2).getDouble(),
                                                                s.getColumn(3).getDouble(), 0.0f)};
}

// Positions 0 to 7 follow electrodeColumns; a column inserted in the middle there shifts every
// later index here.
ElectrodeDefinition electrodeRow(SQLite::Statement& s) {
    ElectrodeDefinition e;
    e.uuid = uuidOrFresh(s.getColumn(0).getString());
    e.id = s.getColumn(1).getInt64();
    e.index = s.getColumn(2).getInt64();
    e.name = s.getColumn(3).getString();
    e.shortName = s.getColumn(4).getString();
    e.symbol = s.getColumn(5).getString();
    e.unit = s.getColumn(6).getString();
    // The type is stored as an integer and converted by DatabaseValue, the counterpart of
    // toDatabase in insert and update.
    e.type = Support::DatabaseValue<ElectrodeType>::fromDatabase(s.getColumn(7).getInt64());
    return e;
}

// The order matters to three places: the positions read in artefactRow, the bind order in insert
// and the number of question marks there. Built once, on first use.
const std::string& artefactColumns() {
    static const std::string columns = q("uuid") + ", " + q("artefactName") + ", " + q("start") + ", " + q("end");
    return columns;
}

// The field called name is stored as "electrodeName". A new column must also be added to create,
// electrodeRow, insert and update.
const std::string& electrodeColumns() {
    static const std::string columns = q("uuid") + ", " + q("id") + ", " + q("index") + ", " + q("electrodeName") +
                                       ", " + q("shortName") + ", " + q("symbol") + ", " + q("unit") + ", " +
                                       q("type");
    return columns;
}

} // namespace

// ---- artefacts ----

void ArtefactDefinitionTable::drop(SQLite::Database& db) { SQL::dropTable(db, table); }

// There is no IF NOT EXISTS, so SQLite rejects the statement if the table is already there; drop
// it or check tableExists first. NOT NULL is spelled out on the key because SQLite otherwise
// allows NULL in a primary key that is not an INTEGER one.
void ArtefactDefinitionTable::create(SQLite::Database& db) {
    SQL::executeSQL(db, "CREATE TABLE " + q(table) + " (" + q("uuid") + " TEXT PRIMARY KEY NOT NULL, " +
                            q("artefactName") + " TEXT NOT NULL, " + q("start") + " REAL NOT NULL, " + q("end") +
                            " REAL NOT NULL)");
}

bool ArtefactDefinitionTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, table); }
bool ArtefactDefinitionTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, table, column);
}
// The primary key allows at most one row per uuid, so the count is 0 or 1.
bool ArtefactDefinitionTable::exists(const Support::UUID& uuid, SQLite::Database& db) {
    return SQL::countRows(db, table, "uuid", uuid.uuidString()) == 1;
}
bool ArtefactDefinitionTable::exists(const Item& item, SQLite::Database& db) {
    return exists(item.artefact->uuid(), db);
}

// Adds a new row only; a uuid already in the table violates the primary key. The item's artefact
// pointer is dereferenced and must not be null.
void ArtefactDefinitionTable::insert(const Item& item, SQLite::Database& db) {
    SQL::withStatement(db, "INSERT INTO " + q(table) + " (" + artefactColumns() + ") VALUES (?, ?, ?, ?)",
                       [&](SQLite::Statement& s) {
                           s.bind(1, item.artefact->uuid().uuidString());
                           s.bind(2, item.artefact->name());
                           s.bind(3, item.artefact->start());
                           s.bind(4, item.artefact->end());
                           return s.exec();
                       });
}

// The uuid selects the row and is bound last, after the new values. exec returns the number of
// rows changed, so the result is false when no row has this uuid; nothing is inserted then. SQLite
// also counts a row rewritten with equal values, so saving an unchanged artefact still gives true.
bool ArtefactDefinitionTable::update(const Item& item, SQLite::Database& db) {
    return SQL::withStatement(db,
                              "UPDATE " + q(table) + " SET " + q("artefactName") + " = ?, " + q("start") + " = ?, " +
                                  q("end") + " = ? WHERE " + q("uuid") + " = ?",
                              [&](SQLite::Statement& s) {
                                  s.bind(1, item.artefact->name());
                                  s.bind(2, item.artefact->start());
                                  s.bind(3, item.artefact->end());
                                  s.bind(4, item.artefact->uuid().uuidString());
                                  return s.exec();
                              }) == 1;
}

// Only the uuid matters; the item's other fields need not match the stored row.
void ArtefactDefinitionTable::deleteItem(const Item& item, SQLite::Database& db) { deleteItem(item.artefact->uuid(), db); }
void ArtefactDefinitionTable::deleteItem(const Support::UUID& uuid, SQLite::Database& db) {
    SQL::deleteRows(db, table, "uuid", uuid.uuidString());
}

std::vector<ArtefactRecord> ArtefactDefinitionTable::queryAll(SQLite::Database& db) {
    return select(db, "SELECT " + artefactColumns() + " FROM " + q(table), std::nullopt, artefactRow);
}

// The key makes more than one match impossible, so the first row is the whole answer.
std::optional<ArtefactRecord> ArtefactDefinitionTable::query(const Support::UUID& uuid, SQLite::Database& db) {
    auto rows = select(db, "SELECT " + artefactColumns() + " FROM " + q(table) + " WHERE " + q("uuid") + " = ?",
                       uuid.uuidString(), artefactRow);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Runs one query per uuid, so the result follows the order of the request rather than that of the
// table. Unknown uuids are skipped and repeated ones give repeated records: {a, unknown, a}
// returns two records, so positions do not line up with the input.
std::vector<ArtefactRecord> ArtefactDefinitionTable::query(const std::vector<Support::UUID>& uuids,
                                                           SQLite::Database& db) {
    std::vector<ArtefactRecord> items;
    for (const auto& uuid : uuids)
        if (auto item = query(uuid, db)) items.push_back(std::move(*item));
    return items;
}

// Names are not unique in the table, hence a list. The match is exact, including case, under
// SQLite's default collation.
std::vector<ArtefactRecord> ArtefactDefinitionTable::query(const std::string& name, SQLite::Database& db) {
    return select(db, "SELECT " + artefactColumns() + " FROM " + q(table) + " WHERE " + q("artefactName") + " = ?",
                  name, artefactRow);
}

std::vector<std::pair<std::string, Support::UUID>> ArtefactDefinitionTable::nameList(SQLite::Database& db) {
    return namePairs(db, table, "artefactName");
}
// With duplicate names only one uuid survives; use nameList or query by name to see them all.
std::map<std::string, Support::UUID> ArtefactDefinitionTable::getNameDictionary(SQLite::Database& db) {
    return firstByName(nameList(db));
}

// ---- electrodes ----

void ElectrodeDefinitionTable::drop(SQLite::Database& db) { SQL::dropTable(db, table); }

// Only uuid is a key. "id" and "index" are plain integers here, so the table accepts several
// electrodes with the same values.
void ElectrodeDefinitionTable::create(SQLite::Database& db) {
    SQL::executeSQL(db, "CREATE TABLE " + q(table) + " (" + q("uuid") + " TEXT PRIMARY KEY NOT NULL, " + q("id") +
                            " INTEGER NOT NULL, " + q("index") + " INTEGER NOT NULL, " + q("electrodeName") +
                            " TEXT NOT NULL, " + q("shortName") + " TEXT NOT NULL, " + q("symbol") +
                            " TEXT NOT NULL, " + q("unit") + " TEXT NOT NULL, " + q("type") + " INTEGER NOT NULL)");
}

bool ElectrodeDefinitionTable::tableExists(SQLite::Database& db) { return SQL::tableExists(db, table); }
bool ElectrodeDefinitionTable::columnExists(const std::string& column, SQLite::Database& db) {
    return SQL::columnExists(db, table, column);
}
bool ElectrodeDefinitionTable::exists(const Support::UUID& uuid, SQLite::Database& db) {
    return SQL::countRows(db, table, "uuid", uuid.uuidString()) == 1;
}
bool ElectrodeDefinitionTable::exists(const Item& item, SQLite::Database& db) { return exists(item.uuid, db); }

// The eight values are bound in the order of electrodeColumns. As with artefacts, a uuid that is
// already stored is rejected.
void ElectrodeDefinitionTable::insert(const Item& e, SQLite::Database& db) {
    SQL::withStatement(db, "INSERT INTO " + q(table) + " (" + electrodeColumns() + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       [&](SQLite::Statement& s) {
                           s.bind(1, e.uuid.uuidString());
                           s.bind(2, e.id);
                           s.bind(3, e.index);
                           s.bind(4, e.name);
                           s.bind(5, e.shortName);
                           s.bind(6, e.symbol);
                           s.bind(7, e.unit);
                           s.bind(8, Support::DatabaseValue<ElectrodeType>::toDatabase(e.type));
                           return s.exec();
                       });
}

// Rewrites every column except the uuid, which is bound eighth for the WHERE clause, so the order
// differs from insert, where it is first. True means that the row existed.
bool ElectrodeDefinitionTable::update(const Item& e, SQLite::Database& db) {
    return SQL::withStatement(db,
                              "UPDATE " + q(table) + " SET " + q("id") + " = ?, " + q("index") + " = ?, " +
                                  q("electrodeName") + " = ?, " + q("shortName") + " = ?, " + q("symbol") + " = ?, " +
                                  q("unit") + " = ?, " + q("type") + " = ? WHERE " + q("uuid") + " = ?",
                              [&](SQLite::Statement& s) {
                                  s.bind(1, e.id);
                                  s.bind(2, e.index);
                                  s.bind(3, e.name);
                                  s.bind(4, e.shortName);
                                  s.bind(5, e.symbol);
                                  s.bind(6, e.unit);
                                  s.bind(7, Support::DatabaseValue<ElectrodeType>::toDatabase(e.type));
                                  s.bind(8, e.uuid.uuidString());
                                  return s.exec();
                              }) == 1;
}

void ElectrodeDefinitionTable::deleteItem(const Item& e, SQLite::Database& db) { deleteItem(e.uuid, db); }
void ElectrodeDefinitionTable::deleteItem(const Support::UUID& uuid, SQLite::Database& db) {
    SQL::deleteRows(db, table, "uuid", uuid.uuidString());
}

std::vector<ElectrodeDefinition> ElectrodeDefinitionTable::queryAll(SQLite::Database& db) {
    return select(db, "SELECT " + electrodeColumns() + " FROM " + q(table), std::nullopt, electrodeRow);
}

// Empty when the table has no such uuid; loadElectrode, in contrast, throws for a missing
// electrode.
std::optional<ElectrodeDefinition> ElectrodeDefinitionTable::query(const Support::UUID& uuid, SQLite::Database& db) {
    auto rows = select(db, "SELECT " + electrodeColumns() + " FROM " + q(table) + " WHERE " + q("uuid") + " = ?",
                       uuid.uuidString(), electrodeRow);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Keeps the order of the request and skips uuids without a row, so compare sizes to detect missing
// electrodes.
std::vector<ElectrodeDefinition> ElectrodeDefinitionTable::query(const std::vector<Support::UUID>& uuids,
                                                                 SQLite::Database& db) {
    std::vector<ElectrodeDefinition> items;
    for (const auto& uuid : uuids)
        if (auto item = query(uuid, db)) items.push_back(std::move(*item));
    return items;
}

// Compares the full name, not the short name or symbol, and may return several electrodes.
std::vector<ElectrodeDefinition> ElectrodeDefinitionTable::query(const std::string& name, SQLite::Database& db) {
    return select(db, "SELECT " + electrodeColumns() + " FROM " + q(table) + " WHERE " + q("electrodeName") + " = ?",
                  name, electrodeRow);
}

std::vector<std::pair<std::string, Support::UUID>> ElectrodeDefinitionTable::nameList(SQLite::Database& db) {
    return namePairs(db, table, "electrodeName");
}
std::map<std::string, Support::UUID> ElectrodeDefinitionTable::getNameDictionary(SQLite::Database& db) {
    return firstByName(nameList(db));
}

// ---- electrode look-up ----

std::optional<ElectrodeDefinition> loadElectrode(const Support::UUID& uuid) {
    const auto database = ElectrodeDefinition::referenceDatabase();
    // An empty result means just one thing, that there is no reference database. An electrode
    // missing from an available database is reported by the exception below, and
    // electrodeDefinition relies on this distinction.
    if (!database) return std::nullopt;
    if (auto found = database->query<ElectrodeDefinitionTable>(std::optional(uuid))) return found;
    throw Support::ReferenceDatabaseError::notFound("Electrode with UUID " + uuid.uuidString() +
                                                    " is not in data base");
}

ElectrodeDefinition electrodeDefinition(const Support::UUID& uuid) {
    if (auto found = loadElectrode(uuid)) return *found;
    // Reached only when loadElectrode found no database, so a missing connection is the right
    // error; a missing electrode has already thrown notFound.
    throw Support::ReferenceDatabaseError::noDataBaseConnection();
}

} // namespace Instruments
