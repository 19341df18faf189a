#pragma once
// One instrument's tab of the Instruments settings page: the list of its
// housekeeping channel configurations (each row the label in its line
// colour, then " (key)"), "Edit" from the list's context menu or a double
// click opening the configuration dialog over the window, and "Reset",
// which adds the default records of channels without one. The selection is
// mirrored with the tab model's.

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "Support/core/concurrency/Cancellable.hpp"
#include "app/settings/SettingsInstrumentTabViewModel.hpp"

class QListWidget;
class QPushButton;

namespace Corvale {

class SettingsHKConfigDialogView;

class SettingsInstrumentTabView : public QWidget {
    Q_OBJECT
  public:
    SettingsInstrumentTabView(Shardmill::InstrumentType instrument, SettingsInstrumentTabViewModel::Configs configs,
                              PreferenceManager* preferences = nullptr, QWidget* parent = nullptr);

    SettingsInstrumentTabViewModel& model() { return *model_; }
    QListWidget* list() const { return list_; }
    QPushButton* resetButton() const { return reset_; }
    // The open edit dialog; none while closed.
    SettingsHKConfigDialogView* editDialog() const;

    // Opens the dialog for the first of the keys that has a row; nothing otherwise.
    void edit(const std::optional<std::string>& key);
    // The text of the list's context menu items.
    static QStringList contextMenuItems() { return {"Edit"}; }

  private:
    void reloadRows();
    void selectFromModel();

    std::unique_ptr<SettingsInstrumentTabViewModel> model_;
    QListWidget* list_;
    QPushButton* reset_;
    QWidget* dialog_ = nullptr;
    std::vector<Support::Cancellable> rowWatches_;
    Support::Cancellable rowsWatch_;
    Support::Cancellable selectionWatch_;
};

} // namespace Corvale
