/*
 * Holds the search, filter and alert state and passes changes on: search and filter through
 * refilter, the alert through alertChanged.
 */
#include "app/ui/events/ViewerModel.hpp"

namespace Corvale {

ViewerModel::ViewerModel(PreferenceManager* preferences, QObject* parent) : QObject(parent), filter_(preferences) {}

void ViewerModel::setSearch(std::string text) {
    if (text == search_) return;
    search_ = std::move(text);
    refilter();
}

void ViewerModel::setIsFiltering(bool value) {
    // An unchanged value ends here, so listeners hear isFilteringChanged only when the flag really
    // flipped.
    if (!filter_.set(value)) return;
    emit isFilteringChanged();
    refilter();
}

void ViewerModel::clearAlert() {
    if (!alert_) return;
    alert_.reset();
    emit alertChanged();
}

void ViewerModel::setAlert(CorvaleAlert alert) {
    alert_ = std::move(alert);
    emit alertChanged();
}

void ViewerModel::setNoResourcesAlert() {
    setAlert(CorvaleAlert{Support::UUID(), "The App is in an undefined state!", "The project has no assigned resources!"});
}

} // namespace Corvale
