/*
 * Draws the rows of a sidebar list and builds the list that shows them. paint() lets the style
 * draw the row's background, then asks the looks callback for the row's icon and title and lays
 * them out itself from left to right. pageIcon() makes the pixmaps such a look can carry by
 * rendering a badge widget off screen.
 */
#include "viewkit/navigation/SidebarRowDelegate.hpp"

#include <QApplication>
#include <QPainter>

#include "viewkit/style/FeatureIcon.hpp"

namespace ViewKit {

SidebarRowDelegate::SidebarRowDelegate(Looks looks, QObject* parent)
    : QStyledItemDelegate(parent), looks_(std::move(looks)) {}

QListView* SidebarRowDelegate::makeList(QAbstractItemModel* model, Looks looks, QWidget* parent) {
    auto* list = new QListView(parent);
    list->setModel(model);
    // The view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    list->setItemDelegate(new SidebarRowDelegate(std::move(looks), list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFrameShape(QFrame::NoFrame);
    return list;
}

QPixmap SidebarRowDelegate::pageIcon(const QString& symbolName, std::optional<QColor> color) {
    FeatureIcon icon(FeatureIcon::Symbol{symbolName}, color, iconSize);
    icon.resize(icon.sizeHint());
    icon.setAttribute(Qt::WA_TranslucentBackground);
    QPixmap drawn(icon.size());
    drawn.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so the pixmap stays transparent around
    // the rounded badge.
    icon.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    return drawn;
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight);
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // With text and icon emptied the style paints just the row's background and selection;
    // otherwise the title would appear twice.
    base.text.clear();
    base.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
    const auto look = looks_ ? looks_(size_t(index.row())) : std::nullopt;
    if (!look) return;
    int x = option.rect.left() + 6;
    if (look->icon.isNull()) {
        x += settingInset;
    } else {
        painter->drawPixmap(x, option.rect.center().y() - iconSize / 2 + 1, look->icon);
        // A page title starts 34 pixels from the row's left edge (6 + 20 + 6 + 2), a setting title
        // at 28 (6 + 22).
        x += iconSize + 6 + 2;
    }
    painter->save();
    QPalette palette = option.palette;
    if (option.state & QStyle::State_Selected)
        palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
    for (const auto& run : look->title) {
        QFont font = option.font;
        font.setBold(run.style == TextRun::Style::emphasised);
        painter->setFont(font);
        painter->setPen(run.style == TextRun::Style::secondary ? palette.color(QPalette::PlaceholderText)
                                                               : palette.color(QPalette::WindowText));
        const QRect area(x, option.rect.top(), option.rect.right() - x, option.rect.height());
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, run.text);
        // Measured in the run's own font, since a bold run is wider than the same text in the
        // regular weight.
        x += QFontMetrics(font).horizontalAdvance(run.text);
    }
    painter->restore();
}

} // namespace ViewKit
