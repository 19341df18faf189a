#pragma once
// The settings window ("Settings", identifier "SettingsView", 715 wide): a
// split view of the page list with its search field (215) and the page shown
// (500). The list holds the catalogue's pages and, while a search text is
// typed, the settings whose names contain it, each title drawn with the
// matches emphasised and each page with its 20-pixel icon. The window's
// title is the shown page's label; every showing starts at General. F12,
// pressed while this window is the active one, shows or hides the Developer
// page; in any other window the key goes on as usual.

#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "app/settings/SettingsPage.hpp"
#include "app/settings/SettingsViewModel.hpp"
#include "viewkit/navigation/NavigationViewModel.hpp"
#include "viewkit/text/HighlightedText.hpp"

class QKeyEvent;
class QLineEdit;
class QListView;
class QStackedWidget;
class QStandardItemModel;

namespace Corvale {

class PreferenceManager;

class SettingsView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int windowWidth = 715;
    static constexpr int sidebarWidth = 215;

    // The shared preference manager when none is given.
    explicit SettingsView(PreferenceManager* preferences = nullptr, QWidget* parent = nullptr);
    ~SettingsView() override;

    ViewKit::NavigationViewModel& navigation() { return navigation_; }
    SettingsViewModel& viewModel() { return viewModel_; }
    const SettingsPage& selectedPage() const { return selectedPage_; }
    bool showsDeveloperSettings() const { return showDeveloperSettings_; }
    const std::vector<SettingsSidebarRow>& rows() const { return rows_; }
    // The runs row `row` is drawn with.
    std::vector<ViewKit::TextRun> titleRuns(size_t row) const;

    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    // The shown page.
    QWidget* page() const;

    // Shows the entry's page and titles the window with its label.
    void select(const SettingsPage& entry);
    // The key-down handler: true passes the key on.
    bool handleKeyDown(QKeyEvent& key);
    // General, and no back button.
    void resetSelection();

    // The icon of a page row.
    static QPixmap pageIcon(SettingsPage::Name name, std::optional<SettingsPageColor> color);
    static QColor color(SettingsPageColor color);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void reloadRows();
    void showPage();
    QWidget* makePage(SettingsPage::Name name);
    void presentAlert();

    PreferenceManager& preferences_;
    ViewKit::NavigationViewModel navigation_;
    SettingsViewModel viewModel_;
    SettingsPage selectedPage_;
    bool showDeveloperSettings_ = false;
    QString searchText_;
    std::vector<SettingsSidebarRow> rows_;
    QLineEdit* search_;
    QListView* list_;
    QStandardItemModel* listModel_;
    QStackedWidget* detail_;
    std::optional<SettingsPage::Name> shownName_;
};

} // namespace Corvale
