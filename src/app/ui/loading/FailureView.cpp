/*
 * Lays out a centred column with a warning icon, two texts and two buttons, and does no loading or
 * retrying itself. A click is only passed on as one of the view's signals, so the owner decides
 * what happens next. The child widgets belong to the view through Qt's parent links.
 */
#include "app/ui/loading/FailureView.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Corvale {

FailureView::FailureView(QWidget* parent)
    : QWidget(parent), retry_(new QPushButton("Retry", this)), cancel_(new QPushButton("Cancel", this)) {
    setObjectName("FailureView");
    auto* sign = new QLabel(this);
    sign->setObjectName("failureSign");
    sign->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    sign->setAlignment(Qt::AlignHCenter);
    auto* title = new QLabel("Unable to load project", this);
    title->setObjectName("failureTitle");
    // A font sized in pixels reports a point size of -1, so whichever size is set gets scaled: 12
    // points become 18, and 13 pixels become 19 by integer division.
    QFont bold = title->font();
    if (bold.pointSizeF() > 0)
        bold.setPointSizeF(bold.pointSizeF() * 1.5);
    else if (bold.pixelSize() > 0)
        bold.setPixelSize(bold.pixelSize() * 3 / 2);
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignHCenter);
    auto* message = new QLabel("Something went wrong while opening this document. You can try again.", this);
    message->setObjectName("failureMessage");
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);
    message->setMaximumWidth(360);
    QPalette secondary = message->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    message->setPalette(secondary);
    retry_->setDefault(true);

    // The stretches at both ends keep the buttons centred; addLayout later hands this row to the
    // column.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->addStretch();
    buttons->addWidget(retry_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch();
    column->addWidget(sign);
    column->addWidget(title);
    column->addWidget(message, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    column->addStretch();
    connect(retry_, &QPushButton::clicked, this, &FailureView::retryRequested);
    connect(cancel_, &QPushButton::clicked, this, &FailureView::cancelRequested);
}

} // namespace Corvale
