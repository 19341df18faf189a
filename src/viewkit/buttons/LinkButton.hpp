#pragma once
// A compact circled-arrow link to a web address given as text, with the
// address as its tooltip; clicking opens it in the default browser. An
// address the URL parser does not accept (an empty text among them) shows
// nothing. The credits and licence lists use it, tinted in the accent colour.

#include <QToolButton>
#include <QUrl>

namespace ViewKit {

class LinkButton : public QToolButton {
    Q_OBJECT
  public:
    explicit LinkButton(const QString& url, QWidget* parent = nullptr);
    // One tinted in the palette's accent colour.
    static LinkButton* accented(const QString& url, QWidget* parent = nullptr);

    // The address, when the text parses as one.
    static std::optional<QUrl> parse(const QString& text);
    const QString& url() const { return url_; }
    // The arrow's colour; at first the surrounding text colour (the About
    // window's lists give the accent colour).
    void setTint(const QColor& color);
    // Whether the button shows anything.
    bool hasLink() const { return link_.has_value(); }

  private:
    QString url_;
    std::optional<QUrl> link_;
};

} // namespace ViewKit
