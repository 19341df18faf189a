#pragma once
// The desktop application's settings file read without Qt, for the command
// line: "Corvale.ini" in $CORVALE_HOME, else in the application's folder of
// the user's configuration ($XDG_CONFIG_HOME or ~/.config, then "Corvale").
// The file is the INI form QSettings writes, each value the binary property
// list of one setting inside @ByteArray(...) with QSettings' escapes. It is
// only read: the command line keeps what it changes in memory.

#include <filesystem>

#include "app/settings/SettingsStore.hpp"

namespace Corvale {

std::filesystem::path desktopSettingsFile();

// Copies every readable setting of the file into `store`; a missing file
// copies nothing, an entry that is no property list is left out. False
// when the file could not be read.
bool readDesktopSettings(const std::filesystem::path& file, SettingsStore& store);

} // namespace Corvale
