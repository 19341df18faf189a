/*
 * Builds a tab bar beside a stack of content pages and keeps both in step with a bound selection
 * index. A click on a tab writes its index to the binding and refreshes; a change from outside
 * reaches the same refresh through the observation. showSelection() reads the index back from the
 * binding, so the view holds no copy of it that could drift.
 */
#include "viewkit/navigation/TabBarView.hpp"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "viewkit/style/Styles.hpp"
#include "viewkit/style/Symbols.hpp"

namespace ViewKit {
namespace {

// The symbol filling a 20 by 20 frame (aspect ratio kept) in one colour.
QPixmap tintedSymbol(const QString& name, QColor colour) {
    QPixmap shape = symbol(name).pixmap(64, 64);
    // A symbol without a pixmap gives a null result, which leaves the tab's icon label blank.
    if (shape.isNull()) return {};
    shape = shape.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap tinted(20, 20);
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap((20 - shape.width()) / 2, (20 - shape.height()) / 2, shape);
    // SourceIn keeps the alpha already drawn and replaces the colour, so the fill tints the
    // symbol's shape and leaves the transparent surroundings alone.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    return tinted;
}

// One tab of the bar: icon above title, both in the accent colour while
// selected and in the secondary colour otherwise; a click selects it.
class TabItem : public QWidget {
public:
    // The icon stays empty until the first setSelected(), because its pixmap depends on the
    // selected colour.
    TabItem(const QString& title, const QString& iconName, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), onClick_(std::move(onClick)), iconName_(iconName) {
        auto* layout = new QVBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        // Tight enough for icon and title to fit a bar of the usual height.
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setSpacing(2);
        icon_ = new QLabel(this);
        icon_->setFixedSize(20, 20);
        icon_->setAlignment(Qt::AlignCenter);
        title_ = new QLabel(title, this);
        QFont font = title_->font();
        font.setPixelSize(11);
        title_->setFont(font);
        title_->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon_, 0, Qt::AlignHCenter);
        layout->addWidget(title_);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, controlBackground());
        setPalette(p);
    }
    // The colours are taken from the palette at the moment of the call, and the icon is tinted
    // anew each time.
    void setSelected(bool selected) {
        const QColor colour = selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText);
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, colour);
        title_->setPalette(p);
        icon_->setPixmap(tintedSymbol(iconName_, colour));
    }
    QLabel* icon() const { return icon_; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release still arrives here when the pointer was dragged off the tab after the press;
        // checking the position lets the user cancel a click that way.
        if (rect().contains(e->position().toPoint())) onClick_();
    }

private:
    std::function<void()> onClick_;
    QString iconName_;
    QLabel* icon_;
    QLabel* title_;
};

} // namespace

TabBarView::TabBarView(Binding<int> selection, TabBarPosition position, int height, std::vector<Tab> tabs,
                       QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)), position_(position) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setFixedHeight(height);
    bar_->setAutoFillBackground(true);
    QPalette p = bar_->palette();
    p.setColor(QPalette::Window, controlBackground());
    bar_->setPalette(p);
    auto* shadow = new QGraphicsDropShadowEffect(bar_);
    shadow->setColor(QColor(0, 0, 0, 64));
    shadow->setBlurRadius(3);
    // The shadow falls towards the content: down from a bar at the top, up from one at the bottom.
    shadow->setOffset(0, position == TabBarPosition::top ? 1 : -1);
    bar_->setGraphicsEffect(shadow);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();

    auto* contentHost = new QWidget(this);
    content_ = new QStackedLayout(contentHost);
    empty_ = new QWidget(contentHost);
    // The empty page takes place 0 in the stack, so tab 0 is at place 1. Pages are therefore
    // chosen by widget and not by index.
    content_->addWidget(empty_);

    for (size_t i = 0; i < tabs.size(); ++i) {
        tabText_.push_back(tabs[i].title);
        tabIconNames_.push_back(tabs[i].iconName);
        tabViews_.push_back(tabs[i].view);
        // Adding the view to the stack reparents it to the content host, which deletes it along
        // with the tab bar.
        content_->addWidget(tabs[i].view);
        // The index is captured by value, as the loop variable is gone by the time of a click. The
        // explicit refresh updates the bar without relying on the observation to fire.
        auto* item = new TabItem(tabs[i].title, tabs[i].iconName, [this, i] { selection_.set(int(i)); showSelection(); }, bar_);
        items_.push_back(item);
        row->addWidget(item);
    }
    row->addStretch();

    if (position == TabBarPosition::top) layout->addWidget(bar_);
    layout->addWidget(contentHost, 1);
    if (position == TabBarPosition::bottom) layout->addWidget(bar_);
    // The content host was created after the bar and would lie above it, covering the shadow that
    // reaches past the bar's edge.
    bar_->raise();

    observation_ = selection_.observe([this] { showSelection(); });
    // Gives the tabs their first colours and icons and picks the first page; it must follow the
    // loop that fills the items and views.
    showSelection();
}

QWidget* TabBarView::currentContent() const {
    QWidget* shown = content_->currentWidget();
    return shown == empty_ ? nullptr : shown;
}

void TabBarView::showSelection() {
    const int selected = selection_.get();
    // With three tabs, -1 and 3 are both out of range: the empty page is shown and no tab matches
    // in the loop below, so all are drawn unselected.
    const bool inRange = selected >= 0 && selected < tabNumber();
    content_->setCurrentWidget(inRange ? tabViews_[size_t(selected)] : empty_);
    // The cast holds because the constructor puts nothing but TabItem objects into this list.
    for (size_t i = 0; i < items_.size(); ++i) static_cast<TabItem*>(items_[i])->setSelected(int(i) == selected);
}

} // namespace ViewKit
