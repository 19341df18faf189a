/*
 * Shows a searchable sidebar beside a stack that holds the chosen page. rows_ holds the entries
 * behind the list items, in the same order, and selectedPage_ holds the choice independently of
 * the filter. A click goes through select(), which stores the entry, shows its page and marks its
 * row; a new search text goes through reloadRows(), which rebuilds the rows but leaves the page
 * alone. Changes the code makes to the list's selection are made with signals blocked, so they do
 * not count as clicks.
 */
#include "InstrumentsUI/navigation/InstrumentNavigationView.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <map>

#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionsView.hpp"
#include "InstrumentsUI/developer/DeveloperView.hpp"
#include "InstrumentsUI/electrodes/ElectrodesDefinitionView.hpp"
#include "InstrumentsUI/navigation/PendingPageView.hpp"
#include "InstrumentsUI/observations/ObservationDefinitionsView.hpp"
#include "InstrumentsUI/selection/InstrumentSelectionView.hpp"
#include "InstrumentsUI/sensor/SensorDefinitionsView.hpp"
#include "InstrumentsUI/spectrometer/SpectrometerDefinitionsView.hpp"
#include "InstrumentsUI/spectrum/SpectrumDefinitionsView.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "viewkit/forms/SettingsForm.hpp"
#include "viewkit/navigation/SidebarRowDelegate.hpp"
#include "viewkit/text/SearchTextField.hpp"

namespace InstrumentsUI {

namespace {

using Name = SettingsPage::Name;

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString rowTitle(const SettingsPage& entry) {
    return entry.isSetting ? QString::fromStdString(entry.settingName) : qText(SettingsPage::rawValue(entry.name));
}

QPixmap pageIcon(const SettingsPage& page) {
    // Shared by all views and kept until the program ends. The key is the name alone, so the icon
    // drawn first is used from then on, even if an entry of that name comes with another base
    // color.
    static std::map<Name, QPixmap> icons;
    const auto found = icons.find(page.name);
    if (found != icons.end()) return found->second;
    const auto drawn = ViewKit::SidebarRowDelegate::pageIcon(
        qText(SettingsPage::symbolName(page.name)),
        page.baseColor ? std::optional(ViewKit::systemColor(*page.baseColor)) : std::nullopt);
    return icons.emplace(page.name, drawn).first->second;
}

} // namespace

// The first entry of pageList() is the starting choice, so that list must not be empty.
InstrumentNavigationView::InstrumentNavigationView(InstrumentViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model), selectedPage_(pageList().front().page) {
    setObjectName("InstrumentNavigationView");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setChildrenCollapsible(false);
    // Both columns have fixed widths; a handle would push the page out of view.
    splitter_->setHandleWidth(0);
    layout->addWidget(splitter_);

    sidebar_ = new QWidget;
    sidebar_->setObjectName("instrumentSidebar");
    sidebar_->setFixedWidth(sidebarWidth);
    auto* column = new QVBoxLayout(sidebar_);
    column->setContentsMargins(8, 8, 8, 8);
    search_ = new ViewKit::SearchTextField(searchText_->binding(), QString("Search"));
    column->addWidget(search_);
    listModel_ = new QStandardItemModel(this);
    list_ =
        ViewKit::SidebarRowDelegate::makeList(listModel_, [this](size_t row) -> std::optional<ViewKit::SidebarRowLook> {
            // reloadRows() replaces rows_ before it rebuilds the list items, so for a moment an
            // item may have no entry.
            if (row >= rows_.size()) return std::nullopt;
            const auto& entry = rows_[row];
            return ViewKit::SidebarRowLook{entry.isSetting ? QPixmap() : pageIcon(entry), titleRuns(row)};
        });
    column->addWidget(list_, 1);
    splitter_->addWidget(sidebar_);

    detail_ = new QStackedWidget;
    detail_->setFixedWidth(detailWidth);
    splitter_->addWidget(detail_);

    searchObservation_ = searchText_->binding().observe([this] { reloadRows(); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid() && size_t(index.row()) < rows_.size()) select(rows_[size_t(index.row())]);
    });
    navigation_.monitorWhileShown(this, [this](QKeyEvent& key) { return handleKeyDown(key); });
    // Rows come first so that the starting entry is marked; showPage() then builds its page, which
    // reloadRows() never does.
    reloadRows();
    showPage();
}

InstrumentNavigationView::~InstrumentNavigationView() = default;

std::vector<ViewKit::TextRun> InstrumentNavigationView::titleRuns(size_t row) const {
    if (row >= rows_.size()) return {};
    return ViewKit::highlightedText(searchText(), rowTitle(rows_[row]));
}

QString InstrumentNavigationView::title() const { return qText(SettingsPage::rawValue(selectedPage_.name)); }

QWidget* InstrumentNavigationView::page() const { return detail_->currentWidget(); }

void InstrumentNavigationView::reloadRows() {
    rows_ = sidebarRows(searchText().toStdString(), showDeveloperSettings_);
    // Keeps changes of the current row during the rebuild from reaching select() and switching the
    // page. markSelection() sets a second blocker, which on leaving restores the blocked state
    // found here.
    const QSignalBlocker blocker(list_->selectionModel());
    listModel_->clear();
    for (const auto& row : rows_) {
        auto* item = new QStandardItem(rowTitle(row));
        item->setEditable(false);
        listModel_->appendRow(item);
    }
    markSelection();
}

void InstrumentNavigationView::markSelection() {
    // The chosen entry stays chosen; while filtered out no row is marked.
    const QSignalBlocker blocker(list_->selectionModel());
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == selectedPage_) {
            list_->selectionModel()->setCurrentIndex(listModel_->index(int(i), 0), QItemSelectionModel::ClearAndSelect);
            // The list hears of selection changes through the signals blocked above, so the
            // repaint has to be asked for.
            list_->viewport()->update();
            return;
        }
    list_->selectionModel()->clear();
    list_->viewport()->update();
}

// The choice is stored first because showPage() and markSelection() both read it. Marking the row
// again does not call back into here, as its signals are blocked.
void InstrumentNavigationView::select(const SettingsPage& entry) {
    selectedPage_ = entry;
    showPage();
    markSelection();
}

void InstrumentNavigationView::showPage() {
    setWindowTitle(title());
    // Once embedded, the view's own title is not the one on the window frame, so the enclosing
    // window gets it too.
    if (window() != this) window()->setWindowTitle(title());
    navigation_.setBackButtonVisible(false);
    // A page and its settings share one content, which keeps its state.
    if (shownName_ == selectedPage_.name) return;
    // Going from a page to one of its settings returns above, with the title refreshed but the
    // widget kept. Going to another name and back builds a fresh page, as makePage() always
    // creates a new widget.
    shownName_ = selectedPage_.name;
    navigation_.replacePage(*detail_, makePage(selectedPage_.name));
}

// The widget is created without a parent and handed to replacePage() together with the stack.
// Names without a case of their own get the pending page.
QWidget* InstrumentNavigationView::makePage(Name name) {
    switch (name) {
    case Name::instrument:
        return new InstrumentSelectionView(model_, navigation_);
    case Name::spectrometer:
        return new SpectrometerDefinitionsView(model_, navigation_);
    case Name::ionSensor:
        return new SensorDefinitionsView(model_, navigation_);
    case Name::spectrumData:
        return new SpectrumDefinitionsView(model_, navigation_);
    case Name::auxData:
        return new AuxiliaryDefinitionsView(model_, navigation_);
    case Name::developer:
        return new DeveloperView(model_, navigation_);
    case Name::electrodes:
        return new ElectrodesDefinitionView(model_);
    case Name::observations:
        return new ObservationDefinitionsView(model_);
    default:
        return new PendingPageView(name);
    }
}

// True lets the key go on to its usual receiver, false ends its way here.
bool InstrumentNavigationView::handleKeyDown(QKeyEvent& key) {
    if (key.key() != Qt::Key_F12) return true;
    // Only the active editor takes the key; other windows keep it.
    if (!window()->isActiveWindow()) return true;
    showDeveloperSettings_ = !showDeveloperSettings_;
    // Hiding the developer entries while their page is shown would leave a choice without a row,
    // so the first page takes over. This has to happen before reloadRows() marks the row and
    // showPage() compares names.
    if (!showDeveloperSettings_ && selectedPage_.name == Name::developer) selectedPage_ = pageList().front().page;
    reloadRows();
    showPage();
    return false;
}

void InstrumentNavigationView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window learns the page's name once the view is in it.
    window()->setWindowTitle(title());
}

} // namespace InstrumentsUI
