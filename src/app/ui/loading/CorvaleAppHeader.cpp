/*
 * Builds the black header with symbol, name and version, and the placeholder page that centres it
 * above lines of text. Colours are set on the parent widget before its labels are created, and the
 * labels take their white text from that palette.
 */
#include "app/ui/loading/CorvaleAppHeader.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

#include "app/database/AppInfo.hpp"

namespace Corvale {

namespace {

// The font scaled, whether it is given in points or in pixels.
QFont scaled(QFont font, double factor) {
    // Qt reports -1 for whichever size the font was not given in, so the positive one is scaled.
    // Pixel sizes are rounded and kept at 1 or more: 13 at 0.85 gives 11.05, hence 11.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * factor + 0.5)));
    return font;
}

void paintBlack(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    widget.setPalette(palette);
    // Without this a plain child widget would not paint the black Window colour itself.
    widget.setAutoFillBackground(true);
}

} // namespace

QString CorvaleAppHeader::versionText() {
    const auto version = AppInfo::version();
    return QString("Version %1 Build %2")
        .arg(QString::fromUtf8(version.data(), qsizetype(version.size())))
        .arg(qlonglong(AppInfo::buildNumber()));
}

CorvaleAppHeader::CorvaleAppHeader(QWidget* parent) : QWidget(parent), symbol_(new QLabel(this)) {
    setObjectName("CorvaleAppHeader");
    // The fixed height leaves spare vertical space to the stretches of the surrounding page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    paintBlack(*this);
    symbol_->setObjectName("CorvaleSymbol");
    symbol_->setPixmap(QPixmap(":/CorvaleSymbol.png").scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    symbol_->setAccessibleName({});

    auto* name = new QLabel("Corvale", this);
    name->setObjectName("appName");
    QFont large = scaled(name->font(), 2.2);
    large.setBold(true);
    name->setFont(large);
    auto* version = new QLabel(versionText(), this);
    version->setObjectName("appVersion");
    version->setFont(scaled(version->font(), 0.85));
    // Works on a copy of the label's palette, so the grey stays with the version text and the name
    // remains white.
    QPalette secondary = version->palette();
    secondary.setColor(QPalette::WindowText, QColor(170, 170, 170));
    version->setPalette(secondary);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(8);
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addLayout(texts);
    // Takes the spare width, keeping symbol and texts at the left.
    row->addStretch();
}

// The page must not have a layout yet, since one is installed here. It becomes the parent of the
// header and labels and is returned for chaining.
QWidget* makeHeaderPage(QWidget* page, const QStringList& lines) {
    paintBlack(*page);
    // The minimum includes the margins: 500 less 25 on both sides leaves 450 pixels for the
    // content.
    page->setMinimumWidth(CorvaleAppHeader::minimumWidth);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(25, 25, 25, 25);
    column->setSpacing(20);
    column->addStretch();
    column->addWidget(new CorvaleAppHeader(page));
    for (const auto& line : lines) {
        auto* label = new QLabel(line, page);
        label->setAlignment(Qt::AlignHCenter);
        label->setContentsMargins(0, 4, 0, 0);
        column->addWidget(label);
    }
    // Together with the stretch above the header, this centres the content vertically.
    column->addStretch();
    return page;
}

} // namespace Corvale
