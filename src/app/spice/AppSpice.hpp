#pragma once
// The process-wide SPICE plumbing of the application: the serial queue
// "SpiceQueue" on which asynchronous SPICE work runs one item at a time, and
// the kernel directory currently open for reading. A project's SPICE update
// refreshes the directory from the settings before it loads its kernels.
// Failures are logged, never reported: kernel loading then fails or succeeds
// on its own.

#include <filesystem>
#include <optional>

#include "Support/core/concurrency/SerialQueue.hpp"
#include "app/spice/SpiceDirectorySettings.hpp"

namespace Corvale {

class AppSpice {
  public:
    // Made on first use, for the life of the process.
    static Support::SerialQueue& queue();

    // The kernel directory open for reading; none initially.
    static std::optional<std::filesystem::path> spiceDirectory();

    // Makes the open directory match the saved bookmark: none without a
    // bookmark; unchanged when the directory setting names the open one;
    // otherwise the bookmark's directory, once it resolves (a bookmark not in
    // its normal form is saved again in it) and can be read.
    static void refreshSpiceDirectoryAccess(SpiceDirectorySettings& settings);
};

} // namespace Corvale
