#include "app/ui/settings/SettingsView.hpp"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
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
#include "viewkit/FeatureIcon.hpp"
#include "viewkit/SettingsForm.hpp"
#include "viewkit/UndoProvider.hpp"

namespace Corvale {

namespace {

using Name = SettingsPage::Name;

const std::shared_ptr<spdlog::logger>& log() {
    static const auto logger = Support::logger("SettingsView");
    return logger;
}

constexpr int iconSize = 20;
constexpr int rowHeight = 28;
constexpr int settingInset = 22;

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString title(const SettingsPage& entry) {
    return entry.isSetting ? QString::fromStdString(entry.settingName) : qText(SettingsPage::label(entry.name));
}

// Draws a row: the page's icon, or the indent of a setting, then the title runs.
class SidebarDelegate : public QStyledItemDelegate {
  public:
    explicit SidebarDelegate(SettingsView& view) : QStyledItemDelegate(&view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
        const size_t row = size_t(index.row());
        if (row >= view_.rows().size()) return;
        const auto& entry = view_.rows()[row].entry;
        int x = option.rect.left() + 6;
        if (entry.isSetting) {
            x += settingInset;
        } else {
            const QPixmap icon = SettingsView::pageIcon(entry.name, entry.baseColor);
            painter->drawPixmap(x, option.rect.center().y() - iconSize / 2 + 1, icon);
            x += iconSize + 6 + 2;
        }
        painter->save();
        QPalette palette = option.palette;
        if (option.state & QStyle::State_Selected) palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
        for (const auto& run : view_.titleRuns(row)) {
            QFont font = option.font;
            font.setBold(run.style == ViewKit::TextRun::Style::emphasised);
            painter->setFont(font);
            painter->setPen(run.style == ViewKit::TextRun::Style::secondary ? palette.color(QPalette::PlaceholderText)
                                                                           : palette.color(QPalette::WindowText));
            const QRect area(x, option.rect.top(), option.rect.right() - x, option.rect.height());
            painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, run.text);
            x += QFontMetrics(font).horizontalAdvance(run.text);
        }
        painter->restore();
    }

  private:
    SettingsView& view_;
};

} // namespace

QColor SettingsView::color(SettingsPageColor color) {
    // The platform's standard colours, in the order of SettingsPageColor.
    static const QColor colors[] = {QColor(142, 142, 147), QColor(255, 149, 0), QColor(0, 122, 255),
                                    QColor(52, 199, 89),   QColor(255, 204, 0), QColor(255, 59, 48),
                                    QColor(255, 45, 85)};
    const auto index = size_t(color);
    return index < std::size(colors) ? colors[index] : QColor();
}

QPixmap SettingsView::pageIcon(Name name, std::optional<SettingsPageColor> pageColor) {
    static std::map<Name, QPixmap> icons;
    auto found = icons.find(name);
    if (found != icons.end()) return found->second;
    ViewKit::FeatureIcon icon(ViewKit::FeatureIcon::Symbol{qText(SettingsPage::symbolName(name))},
                              pageColor ? std::optional(color(*pageColor)) : std::nullopt, iconSize);
    icon.resize(icon.sizeHint());
    icon.setAttribute(Qt::WA_TranslucentBackground);
    QPixmap drawn(icon.size());
    drawn.fill(Qt::transparent);
    icon.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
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
    list_ = new QListView;
    listModel_ = new QStandardItemModel(this);
    list_->setModel(listModel_);
    list_->setItemDelegate(new SidebarDelegate(*this));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    column->addWidget(list_, 1);
    split->addWidget(sidebar);

    detail_ = new QStackedWidget;
    detail_->setFixedWidth(windowWidth - sidebarWidth);
    split->addWidget(detail_);

    // The window's own undo stack, with the usual keys.
    ViewKit::addUndoKeys(this);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        searchText_ = text;
        reloadRows();
    });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid() && size_t(index.row()) < rows_.size()) select(rows_[size_t(index.row())].entry);
    });
    navigation_.monitorWhileShown(this, [this](QKeyEvent& key) { return handleKeyDown(key); });
    reloadRows();
    showPage();
}

SettingsView::~SettingsView() = default;

std::vector<ViewKit::TextRun> SettingsView::titleRuns(size_t row) const {
    if (row >= rows_.size()) return {};
    return ViewKit::highlightedText(searchText_, title(rows_[row].entry));
}

QWidget* SettingsView::page() const { return detail_->currentWidget(); }

void SettingsView::reloadRows() {
    rows_ = SettingsPages::sidebarRows(searchText_.toStdString(), showDeveloperSettings_);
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
    list_->viewport()->update();
}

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
    if (!listed) {
        const QSignalBlocker blocker(list_->selectionModel());
        list_->selectionModel()->clear();
    }
}

void SettingsView::showPage() {
    setWindowTitle(qText(SettingsPage::label(selectedPage_.name)));
    if (shownName_ == selectedPage_.name) return;
    shownName_ = selectedPage_.name;
    // Every page starts afresh when shown.
    while (detail_->count() > 0) {
        QWidget* old = detail_->widget(0);
        detail_->removeWidget(old);
        old->deleteLater();
    }
    QWidget* shown = makePage(selectedPage_.name);
    if (auto* form = qobject_cast<ViewKit::SettingsForm*>(shown)) {
        navigation_.setScrolledToTop(form->scrolledToTop());
        connect(form, &ViewKit::SettingsForm::scrolledToTopChanged, &navigation_,
                &NavigationViewModel::setScrolledToTop);
    }
    detail_->addWidget(shown);
    detail_->setCurrentWidget(shown);
    presentAlert();
}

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
    viewModel_.alert.reset();
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(alert.title),
                                QString::fromStdString(alert.title), QMessageBox::Cancel, this);
    box->setInformativeText(QString::fromStdString(alert.message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool SettingsView::handleKeyDown(QKeyEvent& key) {
    if (key.key() != Qt::Key_F12) return true;
    // Only the active settings window takes the key; other windows keep it.
    if (!isActiveWindow()) return true;
    showDeveloperSettings_ = !showDeveloperSettings_;
    if (!showDeveloperSettings_ && selectedPage_.name == Name::developer)
        selectedPage_ = SettingsPages::catalogue().front().page;
    reloadRows();
    showPage();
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
    resetSelection();
    log()->info("settings window shows {} at width {}", SettingsPage::label(selectedPage_.name), width());
}

} // namespace Corvale
