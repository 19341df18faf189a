#pragma once
// What a migration of the user's reference database did.

namespace Corvale {

// upToDate: connected, no step ran; noConnection: nothing done; migrated: one
// or more steps ran and the file is at the current schema version.
enum class ReferenceMigrationResult { upToDate, noConnection, migrated };

} // namespace Corvale
