#pragma once
// What the models of the Instrument Events and Executed Commands windows
// share: the status bar's search text, the commands-only filter (kept in the
// shared setting through `ViewerFilterSetting`) and the alert of a failed
// load. A change of the search or the filter narrows the shown rows at once
// (`refilter`, the viewer's own). GUI thread only.

#include <QObject>

#include <optional>
#include <string>

#include "app/models/CorvaleAlert.hpp"
#include "app/ui/events/ViewerFilterSetting.hpp"

namespace Corvale {

class CorvaleAppModel;
class PreferenceManager;

class ViewerModel : public QObject {
    Q_OBJECT
  public:
    const std::string& search() const { return search_; }
    void setSearch(std::string text);
    bool isFiltering() const { return filter_.value(); }
    void setIsFiltering(bool value);
    const ViewerFilterSetting& filterSetting() const { return filter_; }
    const std::optional<CorvaleAlert>& alert() const { return alert_; }
    void clearAlert();

    // The window's title.
    virtual std::string title() const = 0;
    // Reads the rows anew (or sets the alert).
    virtual void load(CorvaleAppModel& appModel) = 0;

  signals:
    void rowsChanged();
    void filteredRowsChanged();
    void isFilteringChanged();
    void alertChanged();

  protected:
    // The shared preference manager when none is given.
    ViewerModel(PreferenceManager* preferences, QObject* parent);
    void setAlert(CorvaleAlert alert);
    // The alert of a project without resources in the application model.
    void setNoResourcesAlert();
    // Works out the shown rows again and announces them.
    virtual void refilter() = 0;

  private:
    std::string search_;
    ViewerFilterSetting filter_;
    std::optional<CorvaleAlert> alert_;
};

} // namespace Corvale
