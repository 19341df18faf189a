/*
 * Builds a column of widgets from the licenseRows table and puts off reading each licence file
 * until its label is painted. The constructor gives every row a LicenseText that knows only its
 * path; from there a paint queues a call to load(), and a show event clears the way for another
 * read. The object names set while building are what nameLabels() and textLabels() search for, so
 * both places must change together.
 */
#include "app/ui/about/LicenseView.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "app/ui/about/LicenseList.hpp"
#include "viewkit/buttons/LinkButton.hpp"

namespace Corvale {

namespace {

// A string_view need not end in a zero byte, so its length is passed along.
QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

// The licence text, read when the row first comes on screen (its first paint,
// which a scroll area asks only of the rows in view) and again after the pane
// is shown anew.
class LicenseText : public QLabel {
  public:
    LicenseText(QString file, QWidget* parent) : QLabel(parent), file_(std::move(file)) {
        setObjectName("licenseText");
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setForegroundRole(QPalette::PlaceholderText);
        setLocale(QLocale(QLocale::English));
        setLayoutDirection(Qt::LeftToRight);
    }

    // Reads the file now; a missing or unreadable file leaves the text as it was.
    void load() {
        // Set before the file is opened, so that a failed read is not tried again at every paint,
        // only after the next show.
        loaded_ = true;
        QFile file(file_);
        if (!file.open(QIODevice::ReadOnly)) return;
        const QByteArray bytes = file.readAll();
        // Stateless makes a sequence cut off at the end of the file an error. The bytes are
        // decoded on conversion to QString, so hasError() has its answer only after that.
        auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decode(bytes);
        if (decode.hasError()) return;
        setText(decoded);
    }
    bool isLoaded() const { return loaded_; }

  protected:
    void showEvent(QShowEvent* event) override {
        QLabel::showEvent(event);
        loaded_ = false;
    }
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        // Paints that come before the queued call runs queue no second one. The repaint that
        // setText() causes finds loaded_ true and stops here, so reading does not loop.
        if (loaded_ || pending_) return;
        // Not while painting: the new text changes the layout.
        pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                load();
            },
            Qt::QueuedConnection);
    }

  private:
    QString file_;
    bool loaded_ = false;
    bool pending_ = false;
};

} // namespace

QString LicenseView::licenseDirectory() { return ":/Licenses"; }

LicenseView::LicenseView(QWidget* parent) : LicenseView(licenseDirectory(), parent) {}

LicenseView::LicenseView(QString directory, QWidget* parent) : QWidget(parent), directory_(std::move(directory)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    auto* thanks = new QLabel(QCoreApplication::translate(
                                  "About", "Corvale uses the following awesome technologies. We are deeply grateful "
                                           "for those who let us use their valuable work."),
                              this);
    thanks->setWordWrap(true);
    layout->addWidget(thanks);
    for (const auto& row : licenseRows) {
        auto* item = new QWidget(this);
        auto* lines = new QVBoxLayout(item);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* title = new QHBoxLayout;
        title->setSpacing(4);
        auto* name = new QLabel(text(row.name), item);
        name->setObjectName("licenseName");
        name->setTextFormat(Qt::PlainText);
        QFont semibold = name->font();
        semibold.setWeight(QFont::DemiBold);
        name->setFont(semibold);
        title->addWidget(name);
        title->addWidget(ViewKit::LinkButton::accented(text(row.url), item));
        title->addStretch(1);
        lines->addLayout(title);
        auto* license = new QLabel(text(row.license), item);
        license->setTextFormat(Qt::PlainText);
        QFont medium = license->font();
        medium.setWeight(QFont::Medium);
        license->setFont(medium);
        lines->addWidget(license);
        // The row's name goes into the path unchanged: "XZ Utils" gives ":/Licenses/XZ Utils.txt"
        // with the default directory.
        lines->addWidget(new LicenseText(QDir(directory_).filePath(text(row.name) + ".txt"), item));
        layout->addWidget(item);
    }
    layout->addStretch(1);
}

// The search goes through all descendants, as it must: the labels belong to each row's item
// widget, not directly to the view.
QList<QLabel*> LicenseView::nameLabels() const { return findChildren<QLabel*>("licenseName"); }
QList<QLabel*> LicenseView::textLabels() const { return findChildren<QLabel*>("licenseText"); }

} // namespace Corvale
