/*
 * Builds a vertical column of headings, label/value rows and dividers inside a content widget that
 * clear() replaces as a whole. Each add call appends to the current column, so the order of calls
 * is the order on screen, and what the accessors report is recorded in step with the widgets. A
 * derived view that lays itself out again has to call clear() first, or the new parts follow the
 * old ones.
 */
#include "app/ui/document/InspectorView.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Corvale {

namespace {

// Scales the font to 85 percent in the unit it was set in, since Qt reports -1 for the other one.
// 10 points become 8.5; 13 pixels become int(11.05) = 11, and never less than 1.
QFont captionFont(const QWidget& widget) {
    QFont font = widget.font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * 0.85)));
    return font;
}

} // namespace

InspectorView::InspectorView(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 0, 5, 0);
    outer->setSpacing(0);
    clear();
}

void InspectorView::clear() {
    // Takes the old labels, rows and column layout with it, as they are its children. On the
    // constructor's call the pointer is still null and nothing is deleted.
    delete content_;
    content_ = new QWidget(this);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(2);
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);
    rows_.clear();
    headings_.clear();
    dividers_ = 0;
}

void InspectorView::addHeading(const QString& title) {
    auto* heading = new QLabel(title, content_);
    heading->setObjectName("inspectorHeading");
    QFont font = heading->font();
    font.setPointSize(11);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setContentsMargins(0, 0, 0, 6);
    column_->addWidget(heading);
    headings_.push_back(title);
}

void InspectorView::addRow(const QString& name, const QString& value, int labelWidth) {
    auto* row = new QWidget(content_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(name, row);
    label->setObjectName("inspectorLabel");
    label->setFont(captionFont(*label));
    label->setFixedWidth(labelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* text = new QLabel(value, row);
    text->setObjectName("inspectorValue");
    text->setFont(captionFont(*text));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(label);
    line->addWidget(text, 1);
    column_->addWidget(row);
    rows_.emplace_back(name, value);
}

void InspectorView::addDivider() {
    column_->addSpacing(4);
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column_->addWidget(divider);
    column_->addSpacing(6);
    ++dividers_;
}

void InspectorView::addStretch() { column_->addStretch(1); }

} // namespace Corvale
