/*
 * Lays out a bar of clickable tabs above or below a stack of pages and keeps both in step with an
 * integer selection held by a binding. A click writes the tab's index to the binding, and
 * showSelection then reads it back to choose the page and highlight the title. Notices from the
 * binding's owner lead to the same function, so the binding stays the single source of the
 * selection.
 */
#include "viewkit/TabBarView.hpp"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "viewkit/Styles.hpp"
#include "viewkit/Symbols.hpp"

namespace ViewKit {
namespace {

// One tab of the bar: icon above title; a click selects it.
class TabItem : public QWidget {
public:
    TabItem(const QString& title, const QString& iconName, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), onClick_(std::move(onClick)) {
        auto* layout = new QVBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        icon_ = new QLabel(this);
        icon_->setPixmap(symbol(iconName).pixmap(20, 20));
        icon_->setAlignment(Qt::AlignCenter);
        title_ = new QLabel(title, this);
        QFont font = title_->font();
        font.setPixelSize(11);
        title_->setFont(font);
        title_->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon_);
        layout->addWidget(title_);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, controlBackground());
        setPalette(p);
    }
    // Recolours the title only; the icon's pixmap is the same in both states. The colours come
    // from the item's own palette, not from the title's, which this method overwrites.
    void setSelected(bool selected) {
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, selected ? palette().color(QPalette::Highlight)
                                                  : palette().color(QPalette::PlaceholderText));
        title_->setPalette(p);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release outside the item does nothing, so a press can be abandoned by dragging away.
        if (rect().contains(e->position().toPoint())) onClick_();
    }

private:
    std::function<void()> onClick_;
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
    // The one-pixel offset drops the shadow towards the content: down from a bar at the top, up
    // from one at the bottom.
    shadow->setOffset(0, position == TabBarPosition::top ? 1 : -1);
    bar_->setGraphicsEffect(shadow);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();

    auto* contentHost = new QWidget(this);
    content_ = new QStackedLayout(contentHost);
    empty_ = new QWidget(contentHost);
    // The empty page takes stack index 0, which puts tab i at index i + 1. Pages are therefore
    // selected by widget, not by number.
    content_->addWidget(empty_);

    for (size_t i = 0; i < tabs.size(); ++i) {
        tabText_.push_back(tabs[i].title);
        tabIconNames_.push_back(tabs[i].iconName);
        tabViews_.push_back(tabs[i].view);
        content_->addWidget(tabs[i].view);
        // A binding without notices would not report the write, so the click refreshes the view
        // itself. With notices showSelection runs twice, to the same result.
        auto* item = new TabItem(tabs[i].title, tabs[i].iconName, [this, i] { selection_.set(int(i)); showSelection(); }, bar_);
        items_.push_back(item);
        row->addWidget(item);
    }
    // Together with the stretch before the tabs, this one keeps them centred in the bar.
    row->addStretch();

    if (position == TabBarPosition::top) layout->addWidget(bar_);
    layout->addWidget(contentHost, 1);
    if (position == TabBarPosition::bottom) layout->addWidget(bar_);
    // Puts the bar above the content host in stacking order, so the page does not cover its
    // shadow.
    bar_->raise();

    observation_ = selection_.observe([this] { showSelection(); });
    showSelection();
}

QWidget* TabBarView::currentContent() const {
    QWidget* shown = content_->currentWidget();
    return shown == empty_ ? nullptr : shown;
}

void TabBarView::showSelection() {
    const int selected = selection_.get();
    const bool inRange = selected >= 0 && selected < tabNumber();
    // An index out of range, such as -1, shows the empty page, and the loop below then highlights
    // no title.
    content_->setCurrentWidget(inRange ? tabViews_[size_t(selected)] : empty_);
    for (size_t i = 0; i < items_.size(); ++i) static_cast<TabItem*>(items_[i])->setSelected(int(i) == selected);
}

} // namespace ViewKit
