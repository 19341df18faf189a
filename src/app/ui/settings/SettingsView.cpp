/*
 * Keeps three things in step: the chosen entry, the marked row of the sidebar and the page in the
 * detail stack. A click in the list or a call from outside goes through select(), which stores the
 * entry, shows its page and then marks its row. Search text and F12 rebuild the rows through
 * reloadRows(), which leaves the choice alone. Pages are built on demand by makePage() and
 * replaced only when the page name changes. Programmatic changes to the list's selection are made
 * with its signals blocked, so they do not come back as clicks.
 */
#include "app/ui/settings/SettingsView.hpp"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QUndoStack>
#include <QVBoxLayout>

#include "Support/core/errors/Logging.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "app/ui/settings/SettingsAccountsView.hpp"
#include "app/ui/settings/SettingsAppearanceView.hpp"
#include "app/ui/settings/SettingsDeveloperView.hpp"
#include "app/ui/settings/SettingsGeneralView.hpp"
#include "app/ui/settings/SettingsInstrumentsView.hpp"
#include "app/ui/settings/SettingsLocationsView.hpp"
#include "app/ui/settings/SettingsSpiceView.hpp"
#include "viewkit/forms/SettingsForm.hpp"
#include "viewkit/navigation/SidebarRowDelegate.hpp"
#include "viewkit/style/SystemColor.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace Corvale {

namespace {

using Name = SettingsPage::Name;

constexpr auto log = Support::namedLogger<"SettingsView">;

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A setting found by the search goes by its own name, a page by its label. Both the list items and
// the highlighted runs take their text from here, so the two agree.
QString title(const SettingsPage& entry) {
    return entry.isSetting ? QString::fromStdString(entry.settingName) : qText(SettingsPage::label(entry.name));
}

} // namespace

QColor SettingsView::color(SettingsPageColor color) {
    using ViewKit::SystemColor;
    switch (color) {
    case SettingsPageColor::gray:
        return ViewKit::systemColor(SystemColor::gray);
    case SettingsPageColor::orange:
        return ViewKit::systemColor(SystemColor::orange);
    case SettingsPageColor::blue:
        return ViewKit::systemColor(SystemColor::blue);
    case SettingsPageColor::green:
        return ViewKit::systemColor(SystemColor::green);
    case SettingsPageColor::yellow:
        return ViewKit::systemColor(SystemColor::yellow);
    case SettingsPageColor::red:
        return ViewKit::systemColor(SystemColor::red);
    case SettingsPageColor::pink:
        return ViewKit::systemColor(SystemColor::pink);
    }
    // Reached only by a value outside the enumerators; the result is then an invalid QColor.
    return {};
}

QPixmap SettingsView::pageIcon(Name name, std::optional<SettingsPageColor> pageColor) {
    // Icons are kept for the life of the program under the page name alone, so the colour given at
    // a name's first call is the one that stays. Being a plain static map of pixmaps, it belongs
    // to the GUI thread.
    static std::map<Name, QPixmap> icons;
    auto found = icons.find(name);
    if (found != icons.end()) return found->second;
    const auto drawn = ViewKit::SidebarRowDelegate::pageIcon(qText(SettingsPage::symbolName(name)),
                                                             pageColor ? std::optional(color(*pageColor)) : std::nullopt);
    return icons.emplace(name, drawn).first->second;
}

SettingsView::SettingsView(PreferenceManager* preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences ? *preferences : PreferenceManager::shared()),
      viewModel_(&preferences_), selectedPage_(SettingsPages::catalogue().front().page) {
    setObjectName("SettingsView");
    setWindowTitle("Settings");
    setFixedWidth(windowWidth);
    resize(windowWidth, 520);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    // Both columns have fixed widths that add up to the window's: a handle
    // would take room from the page and push its right edge out of view.
    split->setHandleWidth(0);
    layout->addWidget(split);

    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(sidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(8, 8, 8, 8);
    search_ = new QLineEdit;
    search_->setPlaceholderText("Search");
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    listModel_ = new QStandardItemModel(this);
    // Called with a row number whenever the delegate needs a row's look, so it reads rows_ afresh
    // instead of holding a copy. The range check covers moments when the list model and rows_
    // differ in length. A setting's row gets an empty pixmap and only pages carry an icon.
    list_ = ViewKit::SidebarRowDelegate::makeList(listModel_, [this](size_t row) -> std::optional<ViewKit::SidebarRowLook> {
        if (row >= rows_.size()) return std::nullopt;
        const auto& entry = rows_[row].entry;
        return ViewKit::SidebarRowLook{entry.isSetting ? QPixmap() : pageIcon(entry.name, entry.baseColor),
                                       titleRuns(row)};
    });
    column->addWidget(list_, 1);
    split->addWidget(sidebar);

    detail_ = new QStackedWidget;
    // 715 less 215 leaves 500 for the page.
    detail_->setFixedWidth(windowWidth - sidebarWidth);
    split->addWidget(detail_);

    // The window's own undo stack, with the usual keys.
    ViewKit::addUndoKeys(this);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        searchText_ = text;
        reloadRows();
    });
    // This has to follow makeList(): the selection model belongs to the list once it has its item
    // model. Clearing the item model later keeps the same selection model, so the connection
    // holds.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid() && size_t(index.row()) < rows_.size()) select(rows_[size_t(index.row())].entry);
    });
    navigation_.monitorWhileShown(this, [this](QKeyEvent& key) { return handleKeyDown(key); });
    // The rows come first so that the initial page is already marked in the list when it is shown.
    reloadRows();
    showPage();
}

SettingsView::~SettingsView() = default;

// Uses the current search text, so the emphasis follows typing without anything being stored per
// row. A row out of range gives no runs.
std::vector<ViewKit::TextRun> SettingsView::titleRuns(size_t row) const {
    if (row >= rows_.size()) return {};
    return ViewKit::highlightedText(searchText_, title(rows_[row].entry));
}

QWidget* SettingsView::page() const { return detail_->currentWidget(); }

void SettingsView::reloadRows() {
    // rows_ is replaced before the item model is refilled, because item i must stand for rows_[i]
    // in the click handler and the delegate.
    rows_ = SettingsPages::sidebarRows(searchText_.toStdString(), showDeveloperSettings_);
    // Without the blocker, marking the chosen row below would fire currentChanged and run select()
    // on every typed letter.
    const QSignalBlocker blocker(list_->selectionModel());
    listModel_->clear();
    for (const auto& row : rows_) {
        auto* item = new QStandardItem(title(row.entry));
        item->setEditable(false);
        listModel_->appendRow(item);
    }
    // The chosen entry stays chosen; while filtered out no row is marked.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].entry == selectedPage_) {
            list_->selectionModel()->setCurrentIndex(listModel_->index(int(i), 0),
                                                     QItemSelectionModel::ClearAndSelect);
            break;
        }
    // The blocked selection model has not told the view about the new mark either, so a repaint is
    // requested here.
    list_->viewport()->update();
}

// The entry may be a reference into rows_, as it is when a row is clicked. That works because
// nothing called from here rebuilds rows_.
void SettingsView::select(const SettingsPage& entry) {
    selectedPage_ = entry;
    showPage();
    bool listed = false;
    for (size_t i = 0; i < rows_.size() && !listed; ++i)
        if (rows_[i].entry == entry) {
            listed = true;
            const QSignalBlocker blocker(list_->selectionModel());
            list_->selectionModel()->setCurrentIndex(listModel_->index(int(i), 0),
                                                     QItemSelectionModel::ClearAndSelect);
        }
    // The entry can be missing from the list, for example when a search hides the first page and
    // resetSelection() picks it. The old mark is then removed so that it does not point at another
    // page.
    if (!listed) {
        const QSignalBlocker blocker(list_->selectionModel());
        list_->selectionModel()->clear();
    }
}

void SettingsView::showPage() {
    setWindowTitle(qText(SettingsPage::label(selectedPage_.name)));
    // The title is set before this test, but the page is kept when the name is unchanged. Going
    // from a page to one of its own settings, or between two settings of one page, therefore does
    // not rebuild the widget or lose its state.
    if (shownName_ == selectedPage_.name) return;
    shownName_ = selectedPage_.name;
    // Every page starts afresh when shown.
    navigation_.replacePage(*detail_, makePage(selectedPage_.name));
    // Runs after makePage(), so an alert raised while the new page was being built is shown too.
    presentAlert();
}

// The caller hands the new widget to the navigation, which puts it in the detail stack. A name
// outside the enumerators gives an empty widget, so there is always something to show.
QWidget* SettingsView::makePage(Name name) {
    switch (name) {
    case Name::general:
        return new SettingsGeneralView(viewModel_);
    case Name::accounts:
        return new SettingsAccountsView();
    case Name::instruments:
        return new SettingsInstrumentsView(viewModel_, &preferences_);
    case Name::spice:
        return new SettingsSpiceView(viewModel_);
    case Name::appearance:
        return new SettingsAppearanceView(viewModel_);
    case Name::locations:
        return new SettingsLocationsView();
    case Name::developer:
        return new SettingsDeveloperView();
    }
    return new QWidget;
}

void SettingsView::presentAlert() {
    if (!viewModel_.alert) return;
    const auto alert = *viewModel_.alert;
    // The alert is copied and cleared before the box opens, so one alert is not presented twice.
    viewModel_.alert.reset();
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert.title),
                                QString::fromStdString(alert.title), QMessageBox::Cancel, this);
    box->setInformativeText(QString::fromStdString(alert.message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and the box deletes itself on closing, so neither this method nor its
    // callers wait for the answer.
    box->open();
}

bool SettingsView::handleKeyDown(QKeyEvent& key) {
    if (key.key() != Qt::Key_F12) return true;
    // Only the active settings window takes the key; other windows keep it.
    if (!isActiveWindow()) return true;
    showDeveloperSettings_ = !showDeveloperSettings_;
    // Hiding the Developer page while it is chosen falls back to the first page. This must come
    // before reloadRows(), which marks whatever selectedPage_ holds, and before showPage(), which
    // then replaces the page. With any other page chosen, only the list changes.
    if (!showDeveloperSettings_ && selectedPage_.name == Name::developer)
        selectedPage_ = SettingsPages::catalogue().front().page;
    reloadRows();
    showPage();
    // The key has been used up here; the other exits return true so that it travels on.
    return false;
}

void SettingsView::resetSelection() {
    navigation_.setBackButtonVisible(false);
    select(SettingsPages::catalogue().front().page);
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opening the window starts at General; a window restored from being
    // minimised (a show the window system sends) keeps its page.
    if (event->spontaneous()) return;
    // The page built by the constructor is reused on the first showing, since its name is already
    // the shown one.
    resetSelection();
    log()->info("settings window shows {} at width {}", SettingsPage::label(selectedPage_.name), width());
}

} // namespace Corvale
