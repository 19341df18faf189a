#pragma once
// The reference-database connection held by one thread. Every caller shares
// the one connection; while a lease lives, no other thread runs anything on
// it, and the holding thread may take further leases (a savepoint's own
// statements, nested savepoints). ReferenceDatabaseSQL takes a lease for each
// statement (preparing, stepping, reading columns and SQLite's error text) and
// for the whole scope of a savepoint, from SAVEPOINT to its RELEASE or
// ROLLBACK TO: a write on another thread then waits for the savepoint to end
// instead of landing inside it and being rolled back with it.
//
// The lock is the connection's own recursive mutex, the one SQLite takes for
// every call on that connection, so even a call made past these functions
// waits for a held lease. A connection opened without that mutex
// (SQLITE_OPEN_NOMUTEX) is leased under one process-wide recursive mutex.

#include <mutex>

#include <SQLiteCpp/Database.h>

struct sqlite3_mutex;

namespace Support {

class ConnectionLease {
public:
    explicit ConnectionLease(SQLite::Database& db);
    ~ConnectionLease();
    ConnectionLease(const ConnectionLease&) = delete;
    ConnectionLease& operator=(const ConnectionLease&) = delete;

private:
    sqlite3_mutex* mutex_;
    std::unique_lock<std::recursive_mutex> fallback_;
};

} // namespace Support
