/*
 * Builds a scrolling column of sections with a shadow band floating over its top edge. Scrolling
 * drives follow(), which shows or hides the band and reports the change, while palette and
 * activation changes only restyle it through drawShadow(). The band lies outside the layout, so
 * its position, width and stacking are kept by hand.
 */
#include "viewkit/forms/SettingsForm.hpp"

#include <QFormLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "viewkit/style/Styles.hpp"

namespace ViewKit {

SettingsForm::Shadow SettingsForm::shadow(bool dark, bool active) {
    // The height depends on both flags but the opacity on the palette alone: a light, inactive
    // window gets 1 pixel at 0.17.
    const int height = dark || !active ? 1 : 2;
    return {height, dark ? 1.0 : 0.17};
}

SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    sections_ = new QVBoxLayout(content);
    sections_->setContentsMargins(20, 20, 20, 20);
    sections_->setSpacing(16);
    // This stretch must stay the last item: it keeps the sections packed at the top, and
    // addSection() inserts in front of it.
    sections_->addStretch(1);
    scrollArea_->setWidget(content);
    layout->addWidget(scrollArea_);

    // A shadow line along the top, over the scrolled content.
    header_ = new QFrame(this);
    // The style sheet in drawShadow() selects the band by this name, so both must change together.
    header_->setObjectName("SettingsFormHeader");
    header_->hide();
    drawShadow();
    connect(scrollArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SettingsForm::follow);
}

QFormLayout* SettingsForm::addSection(const QString& footer) {
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(box);
    QLabel* footerLabel = nullptr;
    if (!footer.isEmpty()) {
        footerLabel = new QLabel(footer);
        footerLabel->setWordWrap(true);
        footerLabel->setFont(footnoteFont(footerLabel->font()));
        footerLabel->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(footerLabel);
    }
    // Stored even when null, so that an index into footers_ equals the section's position.
    footers_.push_back(footerLabel);
    sections_->insertWidget(sections_->count() - 1, section);
    return form;
}

QFormLayout* SettingsForm::addSection(QWidget* footer) {
    QFormLayout* form = addSection();
    // Climbs from the form to its box, then to the section and its column, so it depends on the
    // nesting built by the other overload. The widget is not entered in footers_, and footer()
    // returns null for this section.
    auto* column = static_cast<QVBoxLayout*>(form->parentWidget()->parentWidget()->layout());
    column->addWidget(footer);
    return form;
}

QLabel* SettingsForm::footer(int section) const {
    return section >= 0 && size_t(section) < footers_.size() ? footers_[size_t(section)] : nullptr;
}

void SettingsForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    header_->setGeometry(0, 0, width(), header_->height());
    // Keeps the band above the scroll area, which covers the same place.
    header_->raise();
}

void SettingsForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange) drawShadow();
}

void SettingsForm::drawShadow() {
    // The window colour's lightness runs from 0 to 255, so 128 splits it in the middle.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const Shadow line = shadow(dark, isActiveWindow());
    header_->setFixedHeight(line.height);
    header_->setGeometry(0, 0, width(), line.height);
    // The alpha is written as 0 to 255: 0.17 becomes 43 and 1.0 becomes 255.
    header_->setStyleSheet(QString("#SettingsFormHeader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                   "stop:0 rgba(0, 0, 0, %1), stop:1 rgba(0, 0, 0, 0)); }")
                               .arg(qRound(line.opacity * 255)));
}

void SettingsForm::follow(int scrolled) {
    const bool top = isScrolledToTop(scrolled);
    // Scrolling sends many values, but only a crossing of the threshold goes on: 20 to 21 shows
    // the band, 21 to 22 does nothing.
    if (top == scrolledToTop_) return;
    scrolledToTop_ = top;
    header_->setVisible(!top);
    if (!top) header_->raise();
    emit scrolledToTopChanged(top);
}

} // namespace ViewKit
