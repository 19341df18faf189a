/*
 * A tool button that opens the URL in its text with the desktop's handler, and hides itself when
 * the text gives no valid URL.
 */
#include "viewkit/LinkButton.hpp"

#include <QCoreApplication>
#include <QDesktopServices>

#include "viewkit/Symbols.hpp"

namespace ViewKit {

std::optional<QUrl> LinkButton::parse(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

LinkButton::LinkButton(const QString& url, QWidget* parent) : QToolButton(parent), url_(url), link_(parse(url)) {
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(symbol("arrow.forward.circle"));
    setToolTip(url_);
    setAccessibleName(QCoreApplication::translate("LinkButton", "Jump to URL", "accessibility label for link button"));
    // The click handler is connected only past this return, so its dereference of link_ relies on
    // parse having produced a URL.
    if (!link_) {
        hide();
        return;
    }
    connect(this, &QToolButton::clicked, this, [this] { QDesktopServices::openUrl(*link_); });
}

} // namespace ViewKit
