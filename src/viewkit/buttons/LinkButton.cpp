/*
 * Parses the text once at construction and keeps both the raw text and the parsed address. Without
 * an address the button hides itself and gets no click handler, so the handler can dereference the
 * address unchecked.
 */
#include "viewkit/buttons/LinkButton.hpp"

#include <QCoreApplication>
#include <QDesktopServices>

#include "viewkit/style/Symbols.hpp"

namespace ViewKit {

std::optional<QUrl> LinkButton::parse(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    // Parsed untrimmed; strict mode rejects a malformed address instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

LinkButton::LinkButton(const QString& url, QWidget* parent) : QToolButton(parent), url_(url), link_(parse(url)) {
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setTint(palette().color(QPalette::ButtonText));
    setToolTip(url_);
    setAccessibleName(QCoreApplication::translate("LinkButton", "Jump to URL", "accessibility label for link button"));
    if (!link_) {
        hide();
        return;
    }
    connect(this, &QToolButton::clicked, this, [this] { QDesktopServices::openUrl(*link_); });
}

LinkButton* LinkButton::accented(const QString& url, QWidget* parent) {
    auto* button = new LinkButton(url, parent);
    button->setTint(button->palette().color(QPalette::Highlight));
    return button;
}

void LinkButton::setTint(const QColor& color) {
    // The symbol is drawn for the current icon size and a fixed colour, so a later change of size
    // or palette needs another call.
    setIcon(QIcon(tintedSymbol("arrow.forward.circle", iconSize(), color)));
}

} // namespace ViewKit
