/*
 * Stacks a list widget over a fixed-height strip of symbol buttons. The constructor builds
 * everything once, and the layouts make the widget the parent of the list it is given and of the
 * bar.
 */
#include "InstrumentsUI/views/ListButtonBar.hpp"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace InstrumentsUI {

ViewKit::IconButtonStyle ListButtonBar::style() {
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    return ViewKit::IconButtonStyle{false, font, QSize(buttonSide, buttonSide)};
}

ListButtonBar::ListButtonBar(QWidget* list, const std::vector<QString>& symbols, QWidget* parent)
    : QWidget(parent), list_(list) {
    setObjectName("ListButtonBar");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Only the list has a stretch factor, so it takes all the height gained when the widget grows.
    column->addWidget(list_, 1);

    bar_ = new QWidget;
    bar_->setObjectName("listButtonBar");
    bar_->setFixedHeight(barHeight);
    bar_->setAutoFillBackground(true);
    QPalette separator = bar_->palette();
    // Auto-fill paints with the palette's Window role, so the separator colour has to be stored
    // there.
    separator.setColor(QPalette::Window, separator.color(QPalette::Mid));
    bar_->setPalette(separator);
    auto* barColumn = new QVBoxLayout(bar_);
    barColumn->setContentsMargins(0, 0, 0, 0);
    barColumn->setSpacing(0);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    barColumn->addWidget(divider);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto look = style();
    for (const auto& symbol : symbols) {
        auto* button = look.makeBody(symbol);
        button->setObjectName(symbol);
        row->addWidget(button);
        // Kept in the order of `symbols`, so button(i) belongs to symbols[i].
        buttons_.push_back(button);
    }
    row->addStretch(1);
    barColumn->addLayout(row, 1);
    column->addWidget(bar_);
}

} // namespace InstrumentsUI
