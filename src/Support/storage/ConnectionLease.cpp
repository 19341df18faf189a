/*
 * Locks in the constructor and unlocks in the destructor, through SQLite's own mutex if the
 * connection has one and through fallback_ otherwise.
 */
#include "Support/storage/ConnectionLease.hpp"

#include <sqlite3.h>

namespace Support {

namespace {

std::recursive_mutex& unguardedConnections() {
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

ConnectionLease::ConnectionLease(SQLite::Database& db) : mutex_(sqlite3_db_mutex(db.getHandle())) {
    if (mutex_)
        sqlite3_mutex_enter(mutex_);
    else
        fallback_ = std::unique_lock(unguardedConnections());
}

ConnectionLease::~ConnectionLease() {
    // Without mutex_, fallback_ releases the process-wide lock in its own destructor.
    if (mutex_) sqlite3_mutex_leave(mutex_);
}

} // namespace Support
