/*
 * Stacks a page over a button and leads both the button's click and the Escape key to the same
 * closing of the window.
 */
#include "app/ui/about/ReleaseNotesView.hpp"

#include <QCoreApplication>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/ui/about/HTMLView.hpp"

namespace Corvale {

ReleaseNotesView::ReleaseNotesView(QWidget* parent) : ReleaseNotesView(new HTMLView("release-notes"), parent) {}

ReleaseNotesView::ReleaseNotesView(HTMLView* page, QWidget* parent) : QWidget(parent), page_(page) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    // The page may come without a parent; from here on it is deleted with this view.
    page_->setParent(this);
    layout->addWidget(page_, 1);
    continue_ = new QPushButton(QCoreApplication::translate("WhatsNew", "Continue"), this);
    continue_->setMinimumWidth(120);
    continue_->setDefault(true);
    layout->addWidget(continue_, 0, Qt::AlignHCenter);
    connect(continue_, &QPushButton::clicked, this, [this] { window()->close(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Escape clicks the button, so whatever listens to clicked hears it too.
    connect(escape, &QShortcut::activated, continue_, &QPushButton::click);
}

} // namespace Corvale
