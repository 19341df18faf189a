/*
 * Supplies the application's server defaults through one shared read-only object, created on first
 * use and then handed to later callers.
 */
#include "app/halden/HaldenDatabase.hpp"

#include "app/settings/Preferences.hpp"

namespace Corvale {

std::shared_ptr<const HaldenDatabase> HaldenDatabase::standard() {
    static const auto database = std::make_shared<const HaldenDatabase>();
    return database;
}

std::string HaldenDatabase::defaultHost() const { return std::string(defaultDatabaseHost); }

} // namespace Corvale
