#pragma once
// The body of the instrument editor window: a split view of the page sidebar
// (215 wide: the search field over the list of pages and, while a search text
// is typed, their matching settings, each drawn with the matches emphasised
// and each page with its icon) and the page shown (500 wide). Choosing a row
// shows its page and titles the window with the page's name; a setting row
// shows its page. The editor opens on the Instrument page with the Developer
// page hidden; F12, pressed while this editor's window is the active one,
// shows or hides it (hiding it while it is shown goes back to Instrument). In
// any other window the key goes on as usual. Filtering never changes the
// page shown.
//
//   auto* navigation = new InstrumentsUI::InstrumentNavigationView(model);

#include <QWidget>

#include <optional>
#include <vector>

#include "InstrumentsUI/navigation/InstrumentNavigationViewModel.hpp"
#include "InstrumentsUI/pages/SettingsPage.hpp"
#include "viewkit/bindings/Binding.hpp"
#include "viewkit/text/HighlightedText.hpp"

class QKeyEvent;
class QListView;
class QSplitter;
class QStackedWidget;
class QStandardItemModel;

namespace ViewKit {
class SearchTextField;
}

namespace InstrumentsUI {

class InstrumentViewModel;

class InstrumentNavigationView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int sidebarWidth = 215;
    static constexpr int detailWidth = 500;

    explicit InstrumentNavigationView(InstrumentViewModel& model, QWidget* parent = nullptr);
    ~InstrumentNavigationView() override;

    InstrumentNavigationViewModel& navigation() { return navigation_; }
    const SettingsPage& selectedPage() const { return selectedPage_; }
    bool showsDeveloperSettings() const { return showDeveloperSettings_; }
    const QString& searchText() const { return searchText_->value(); }
    const std::vector<SettingsPage>& rows() const { return rows_; }
    // The runs row `row` is drawn with.
    std::vector<ViewKit::TextRun> titleRuns(size_t row) const;
    // The page's name, which titles the window.
    QString title() const;

    QSplitter* splitter() const { return splitter_; }
    QWidget* sidebar() const { return sidebar_; }
    ViewKit::SearchTextField* searchField() const { return search_; }
    QListView* list() const { return list_; }
    // The content of the shown page.
    QWidget* page() const;

    // Shows the entry's page.
    void select(const SettingsPage& entry);
    // The key-down handler: true passes the key on.
    bool handleKeyDown(QKeyEvent& key);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void reloadRows();
    void markSelection();
    void showPage();
    QWidget* makePage(SettingsPage::Name name);

    InstrumentViewModel& model_;
    InstrumentNavigationViewModel navigation_;
    SettingsPage selectedPage_;
    bool showDeveloperSettings_ = false;
    std::shared_ptr<ViewKit::State<QString>> searchText_ = ViewKit::State<QString>::make({});
    ViewKit::Observation searchObservation_;
    std::vector<SettingsPage> rows_;
    QSplitter* splitter_;
    QWidget* sidebar_;
    ViewKit::SearchTextField* search_;
    QListView* list_;
    QStandardItemModel* listModel_;
    QStackedWidget* detail_;
    std::optional<SettingsPage::Name> shownName_;
};

} // namespace InstrumentsUI
