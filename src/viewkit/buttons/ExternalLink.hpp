#pragma once
// A full-width clickable row pointing outside the application: an optional
// icon, an optional title and subtitle, free content, and a trailing
// "arrow.up.right". Activating it opens its destination with the default
// application, or, for `showInFinder`, reveals it in the file manager with
// the item selected (org.freedesktop.FileManager1 over D-Bus; without such a
// service the enclosing folder opens instead). While pressed the row shows
// the separator colour over its 10-point padding on each side, and the
// whole highlighted area takes clicks; it has no hover look. The settings
// window's Locations page points at the Application Support folder with it.
//
//   auto* link = new ViewKit::ExternalLink({}, {}, false, QUrl::fromLocalFile(folder), nullptr, content, parent);

#include <QAbstractButton>
#include <QUrl>

#include <optional>

class QLabel;

namespace ViewKit {

class ExternalLink : public QAbstractButton {
    Q_OBJECT
  public:
    // `icon` and `content` become the row's children; either may be none.
    ExternalLink(std::optional<QString> title, std::optional<QString> subtitle, bool showInFinder, QUrl destination,
                 QWidget* icon, QWidget* content, QWidget* parent = nullptr);

    const QUrl& destination() const { return destination_; }
    bool showInFinder() const { return showInFinder_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

    // The two actions, also for callers without a row.
    static void open(const QUrl& url);
    // Reveals through the file manager's D-Bus service under `service`;
    // false (and the folder opened) when no such service answers.
    static bool reveal(const QUrl& url, const QString& service = "org.freedesktop.FileManager1");

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

  private:
    void activate();

    bool showInFinder_;
    QUrl destination_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

} // namespace ViewKit
