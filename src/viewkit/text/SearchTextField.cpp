/*
 * Builds a search box from a glass icon, a line edit and a clear button, and paints the rounded
 * face and outline behind them itself. Typing writes to the query binding, while reload() carries
 * the binding's text back into the field and decides whether the clear button shows. An event
 * filter on the field records its focus, which the next paint turns into the outline's colour and
 * width.
 */
#include "viewkit/text/SearchTextField.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "viewkit/style/Symbols.hpp"

namespace ViewKit {

SearchTextField::SearchTextField(Binding<QString> query, std::optional<QString> prompt, QWidget* parent)
    : QWidget(parent), query_(std::move(query)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 2, 0);
    auto* glass = new QLabel(this);
    glass->setPixmap(symbol("magnifyingglass").pixmap(12, 12));
    glass->setFixedSize(12, 12);
    auto* glassOpacity = new QGraphicsOpacityEffect(glass);
    glassOpacity->setOpacity(0.8);
    glass->setGraphicsEffect(glassOpacity);
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setPlaceholderText(prompt.value_or("Search..."));
    QPalette p = field_->palette();
    // The field's own background is clear so that the face drawn in paintEvent() shows through.
    p.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(p);
    clear_ = new QToolButton(this);
    clear_->setIcon(symbol("xmark.circle.fill"));
    clear_->setIconSize(QSize(14, 14));
    clear_->setAutoRaise(true);
    clear_->setStyleSheet("QToolButton { border: none; }");
    auto* clearOpacity = new QGraphicsOpacityEffect(clear_);
    clearOpacity->setOpacity(0.25);
    clear_->setGraphicsEffect(clearOpacity);
    row->addWidget(glass);
    row->addWidget(field_, 1);
    row->addWidget(clear_);

    field_->installEventFilter(this);
    // textEdited is emitted for user input but not for setText(), so reload() cannot cause a write
    // back to the query.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        query_.set(text);
        clear_->setVisible(!text.isEmpty());
    });
    connect(clear_, &QToolButton::clicked, this, [this] {
        query_.set(QString());
        reload();
    });
    observation_ = query_.observe([this] { reload(); });
    reload();
}

void SearchTextField::reload() {
    const QString text = query_.get();
    // setText() moves the cursor to the end, so it is skipped when the text is the same; otherwise
    // typing in the middle of a word could throw the cursor out of place.
    if (field_->text() != text) field_->setText(text);
    clear_->setVisible(!text.isEmpty());
}

bool SearchTextField::eventFilter(QObject* watched, QEvent* e) {
    // The focus belongs to the inner field, so this widget learns of it through the filter and
    // must ask for its own repaint.
    if (watched == field_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        isFocused_ = e->type() == QEvent::FocusIn;
        update();
    }
    return QWidget::eventFilter(watched, e);
}

void SearchTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath face;
    face.addRoundedRect(bounds, 5, 5);
    painter.fillPath(face, palette().color(QPalette::Base));
    QColor outline = isFocused_ ? palette().color(QPalette::Highlight) : QColor(Qt::gray);
    outline.setAlphaF(isFocused_ ? 0.7f : 0.4f);
    QPen pen(outline, isFocused_ ? 3 : 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // A stroke is centred on its path, so half the pen width is taken off at each side to keep it
    // inside the widget. With focus the pen is 3 wide and the inset 1.5; the extra 0.5 above and
    // below puts the path from y 2 to 22 in a box 24 high.
    const double inset = pen.widthF() / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset + 0.5, -inset, -inset - 0.5), 5, 5);
}

} // namespace ViewKit
