/*
 * Builds the About dialog in one constructor: an identity column, a divider, and a column with two
 * tab buttons over a stack of scrolling panes. The short constructor collects the identity and the
 * file locations from the running application and delegates to the full one, which takes them as
 * arguments, so the same window can show other values. Switching goes through setPane(), which
 * keeps pane_, the checked button and the visible page in step.
 */
#include "app/ui/about/AboutView.hpp"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/database/AppInfo.hpp"
#include "app/ui/about/CreditsView.hpp"
#include "app/ui/about/LicenseView.hpp"
#include "app/ui/application/AppIconView.hpp"

#ifndef CORVALE_WEB_ADDRESS
// The build may define this macro and the next one itself; the fallbacks keep the code compiling
// when it does not.
#define CORVALE_WEB_ADDRESS ""
#endif
#ifndef CORVALE_COPYRIGHT
#define CORVALE_COPYRIGHT ""
#endif

namespace Corvale {

namespace {

// The comment is part of the key the translation is looked up by, next to the "About" context, so
// rewording it can lose an existing translation.
QString about(const char* text, const char* comment) { return QCoreApplication::translate("About", text, comment); }
// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

QLabel* centred(const QString& content, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QScrollArea* scrolling(QWidget* pane, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    // The scroll area takes ownership of the pane, which is why the callers can create theirs
    // without a parent.
    area->setWidget(pane);
    // The pane follows the width of the viewport; without this, content that is too wide would be
    // cut off, as there is no horizontal scroll bar.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

QToolButton* tabButton(const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

AboutView::Identity AboutView::Identity::application() {
    return {QCoreApplication::applicationName(), text(AppInfo::version()), text(AppInfo::build()),
            QString(CORVALE_COPYRIGHT), QString(CORVALE_WEB_ADDRESS)};
}

AboutView::Sources AboutView::Sources::application() {
    return {CreditsView::creditsFile(), LicenseView::licenseDirectory()};
}

AboutView::AboutView(QWidget* parent) : AboutView(Identity::application(), Sources::application(), parent) {}

AboutView::AboutView(Identity identity, Sources sources, QWidget* parent) : QDialog(parent) {
    setObjectName("AboutView");
    setWindowTitle("About Corvale");
    setFixedSize(540, 320);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* identityColumn = new QWidget(this);
    identityColumn->setMinimumWidth(200);
    auto* column = new QVBoxLayout(identityColumn);
    column->setSpacing(6);
    column->setContentsMargins(20, 20, 10, 20);
    column->addStretch(1);
    auto* icon = new AppIconView(64, AppIconOptions::standard(), identityColumn);
    icon->setAccessibleName(about("%1 icon", "%@ is application name").arg(identity.appName));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name = centred(identity.appName, identityColumn);
    QFont title = name->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    name->setFont(title);
    column->addWidget(name);
    version_ = centred(about("Version %1 (%2)", "%1$@ is version number and %2$@ is build number")
                           .arg(identity.version, identity.build),
                       identityColumn);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version_);
    // Strict parsing rejects a malformed address instead of repairing it, and then no link is
    // made.
    const QUrl site(identity.webAddress, QUrl::StrictMode);
    if (!identity.webAddress.isEmpty() && site.isValid()) {
        // The label shows only the host while the target keeps the full address. Both are escaped
        // because they are placed inside rich text.
        webLink_ = new QLabel(
            QString("<a href=\"%1\">%2</a>").arg(identity.webAddress.toHtmlEscaped(), site.host().toHtmlEscaped()),
            identityColumn);
        webLink_->setOpenExternalLinks(true);
        webLink_->setAlignment(Qt::AlignCenter);
        column->addWidget(webLink_);
    }
    auto* copyright = centred(identity.copyright, identityColumn);
    QFont footnote = copyright->font();
    footnote.setPointSizeF(footnote.pointSizeF() * 0.85);
    copyright->setFont(footnote);
    copyright->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(copyright);
    column->addStretch(1);
    row->addWidget(identityColumn);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);

    auto* paneColumn = new QWidget(this);
    paneColumn->setAutoFillBackground(true);
    auto* right = new QVBoxLayout(paneColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 6, 0, 6);
    strip->addStretch(1);
    creditsButton_ = tabButton(about("Credits", "button label"), paneColumn);
    licenseButton_ = tabButton(about("Licenses", "button label"), paneColumn);
    // In an exclusive group, checking one button unchecks the other, so setPane() needs to touch
    // only the button of the new pane.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(creditsButton_);
    group->addButton(licenseButton_);
    strip->addWidget(creditsButton_);
    strip->addWidget(licenseButton_);
    strip->addStretch(1);
    right->addLayout(strip);
    auto* line = new QFrame(paneColumn);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    right->addWidget(line);
    panes_ = new QStackedWidget(paneColumn);
    // The pane starts with empty credits and reads its file when it is first shown. Neither pane
    // has a parent until scrolling() wraps it.
    credits_ = new CreditsView(Credits{}, sources.creditsFile, identity.webAddress);
    licenses_ = new LicenseView(sources.licenseDirectory);
    // The order of these two calls fixes the indexes setPane() uses: 0 for the credits, 1 for the
    // licenses.
    panes_->addWidget(scrolling(credits_, panes_));
    panes_->addWidget(scrolling(licenses_, panes_));
    right->addWidget(panes_, 1);
    row->addWidget(paneColumn, 1);

    // clicked is not emitted by setChecked(), so the call inside setPane() does not lead back
    // here.
    connect(creditsButton_, &QAbstractButton::clicked, this, [this] { setPane(Pane::credits); });
    connect(licenseButton_, &QAbstractButton::clicked, this, [this] { setPane(Pane::license); });
    // This needs both buttons and the filled stack, so it comes last.
    setPane(Pane::credits);
}

QAbstractButton* AboutView::button(Pane pane) const {
    return pane == Pane::credits ? creditsButton_ : licenseButton_;
}

void AboutView::setPane(Pane pane) {
    pane_ = pane;
    button(pane)->setChecked(true);
    // A third pane would need its own index here and its own case in button(), as both treat
    // whatever is not credits as the licenses.
    panes_->setCurrentIndex(pane == Pane::credits ? 0 : 1);
}

} // namespace Corvale
