/*
 * Builds a clickable row from optional icon, texts and content, and sends a click to one of two
 * static actions. activate either opens the destination through the desktop or calls reveal, which
 * asks a file manager over D-Bus to show the item and otherwise opens the enclosing folder. Both
 * actions work without a row.
 */
#include "viewkit/buttons/ExternalLink.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "viewkit/style/Symbols.hpp"

namespace ViewKit {

namespace {

// The highlight and the clickable area reach this far beyond the row.
constexpr int reach = 10;

} // namespace

ExternalLink::ExternalLink(std::optional<QString> title, std::optional<QString> subtitle, bool showInFinder,
                           QUrl destination, QWidget* icon, QWidget* content, QWidget* parent)
    : QAbstractButton(parent), showInFinder_(showInFinder), destination_(std::move(destination)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    // These margins are the strip by which the pressed highlight and the click area extend past
    // the row's contents, since both use the full rect().
    row->setContentsMargins(reach, reach, reach, reach);
    row->setSpacing(8);
    if (icon) row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    if (title) {
        title_ = new QLabel(*title, this);
        // Plain text keeps markup characters in a caller's title visible instead of having them
        // interpreted.
        title_->setTextFormat(Qt::PlainText);
        column->addWidget(title_);
    }
    if (subtitle) {
        subtitle_ = new QLabel(*subtitle, this);
        subtitle_->setTextFormat(Qt::PlainText);
        QFont caption = subtitle_->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        subtitle_->setFont(caption);
        subtitle_->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(subtitle_);
    }
    if (content) column->addWidget(content);
    row->addLayout(column);
    row->addStretch(1);
    auto* arrow = new QLabel(this);
    arrow->setObjectName("arrow");
    arrow->setPixmap(symbol("arrow.up.right").pixmap(12, 12));
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, &ExternalLink::activate);
}

void ExternalLink::open(const QUrl& url) { QDesktopServices::openUrl(url); }

bool ExternalLink::reveal(const QUrl& url, const QString& service) {
    auto bus = QDBusConnection::sessionBus();
    // Asks whether the name has an owner on the bus at this moment; if not, the call is skipped
    // and the folder opens.
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value()) {
        auto call = QDBusMessage::createMethodCall(service, "/org/freedesktop/FileManager1",
                                                   "org.freedesktop.FileManager1", "ShowItems");
        call << QStringList{url.toString()} << QString();
        // Blocks the calling thread until the reply arrives, for at most 5000 ms. A timeout or an
        // error reply is not a ReplyMessage and falls through to the folder.
        const auto reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage) return true;
    }
    // absolutePath() drops the last component, so /data/set/a.txt opens /data/set.
    open(QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absolutePath()));
    return false;
}

void ExternalLink::activate() {
    if (showInFinder_)
        reveal(destination_);
    else
        open(destination_);
}

void ExternalLink::paintEvent(QPaintEvent*) {
    if (!isDown()) return;
    QPainter painter(this);
    // The child widgets paint after their parent, so the labels stay visible on top of this fill.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
}

bool ExternalLink::hitButton(const QPoint& pos) const { return rect().contains(pos); }

} // namespace ViewKit
