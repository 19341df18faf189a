/*
 * Lays out the credits sections once and refills them whenever new credits are read. The
 * constructor makes the fixed headings and empty containers for the project's people and the
 * testers, then calls rebuild() to fill them from credits_. Each show event runs load(), which
 * replaces credits_ only after the whole file has been decoded and then rebuilds. The name labels
 * carry an object name, by which projectNames() and testerNames() find them again.
 */
#include "app/ui/about/CreditsView.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/ui/about/HTMLView.hpp"
#include "viewkit/buttons/LinkButton.hpp"
#include "viewkit/style/Symbols.hpp"

#ifndef CORVALE_WEB_ADDRESS
#define CORVALE_WEB_ADDRESS ""
#endif

namespace Corvale {

namespace {

QString about(const char* text, const char* comment) { return QCoreApplication::translate("About", text, comment); }

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    // The palette's muted placeholder colour sets headings apart from the names and still follows
    // the theme.
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// One person: the name, selectable, and a link when the address parses.
QWidget* contributorRow(const Credits::Contributor& contributor, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    auto* name = new QLabel(QString::fromStdString(contributor.name), row);
    // namesIn() searches for this object name, so the two have to change together.
    name->setObjectName("name");
    name->setTextFormat(Qt::PlainText);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name);
    // A missing url is passed on as empty text, so the row has the same structure with or without
    // a link.
    layout->addWidget(ViewKit::LinkButton::accented(QString::fromStdString(contributor.url.value_or("")), row));
    layout->addStretch(1);
    return row;
}

QList<QLabel*> namesIn(const QWidget* section) {
    QList<QLabel*> names;
    // The search is recursive, which it must be: the labels sit inside the row widgets and are not
    // direct children of the section.
    for (auto* label : section->findChildren<QLabel*>("name"))
        names.append(label);
    return names;
}

} // namespace

std::filesystem::path CreditsView::creditsFile() { return HTMLView::pagesDirectory() / "Credits.json"; }

CreditsView::CreditsView(Credits credits, QWidget* parent)
    : CreditsView(std::move(credits), creditsFile(), QString(CORVALE_WEB_ADDRESS), parent) {}

CreditsView::CreditsView(Credits credits, std::filesystem::path file, QString webAddress, QWidget* parent)
    : QWidget(parent), credits_(std::move(credits)), file_(std::move(file)), webAddress_(std::move(webAddress)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    // Adds a heading, the content and a gap of 14 pixels to the outer layout, so the order of the
    // calls is the order on screen.
    const auto section = [&](const QString& title, QWidget* content) {
        layout->addWidget(heading(title, this));
        layout->addWidget(content);
        layout->addSpacing(14);
    };
    project_ = new QWidget(this);
    // A layout constructed with a widget installs itself on it; rebuild() gets it back through
    // layout().
    new QVBoxLayout(project_);
    section(about("Corvale", "section heading"), project_);
    contributors_ = new QLabel(this);
    contributors_->setTextFormat(Qt::PlainText);
    contributors_->setWordWrap(true);
    contributors_->setAlignment(Qt::AlignCenter);
    contributors_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    section(about("Code Contributors", "section heading"), contributors_);
    auto* thanks = new QLabel(about("to everyone who supports Corvale!", "last line of the Special Thanks section"), this);
    thanks->setAlignment(Qt::AlignCenter);
    section(about("Special Thanks", "section heading"), thanks);
    testers_ = new QWidget(this);
    auto* testerLayout = new QVBoxLayout(testers_);
    testerLayout->setSpacing(4);
    section(about("Testing", "section heading"), testers_);
    auto* gift = new QLabel(this);
    gift->setPixmap(ViewKit::symbol("gift.fill").pixmap(24, 24));
    gift->setAlignment(Qt::AlignCenter);
    layout->addWidget(gift);
    // The address must also be one that LinkButton can parse, otherwise the pane ends with the
    // gift symbol.
    if (!webAddress_.isEmpty() && ViewKit::LinkButton::parse(webAddress_)) {
        auto* site = new QLabel(QString("<a href=\"%1\">%1</a>").arg(webAddress_.toHtmlEscaped()), this);
        site->setObjectName("webAddress");
        site->setOpenExternalLinks(true);
        site->setAlignment(Qt::AlignCenter);
        layout->addWidget(site);
    }
    layout->addStretch(1);
    // rebuild() uses both containers and the contributors label, so it can run only after they are
    // made.
    rebuild();
}

QList<QLabel*> CreditsView::projectNames() const { return namesIn(project_); }
QList<QLabel*> CreditsView::testerNames() const { return namesIn(testers_); }

void CreditsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    load();
}

void CreditsView::load() {
    QFile file(QString::fromStdString(file_.string()));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray data = file.readAll();
    // readAll() cannot report a failure itself and may return only part of the file, so the error
    // state is checked before decoding.
    if (file.error() != QFileDevice::NoError) return;
    try {
        // When decode() throws, the assignment does not happen, and the returns in the handlers
        // skip rebuild(), so the old credits and their rows stay.
        credits_ = Credits::decode(std::string_view(data.constData(), size_t(data.size())));
    } catch (const Support::DecodingError& error) {
        // This handler comes before the general one so that the localized description is logged
        // rather than what().
        static const auto log = Support::namedLogger<"CreditsView">();
        log->error("{}", error.localizedDescription());
        return;
    } catch (const std::exception& error) {
        static const auto log = Support::namedLogger<"CreditsView">();
        log->error("{}", error.what());
        return;
    }
    rebuild();
}

void CreditsView::rebuild() {
    for (auto* section : {project_, testers_}) {
        // Only the rows are direct child widgets; deleting one takes its label and button with it
        // and removes it from the layout. The layout is no widget, so it survives for the new
        // rows. Deleting at once, not later, keeps old names out of projectNames() and
        // testerNames().
        for (auto* child : section->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    }
    // The containers are empty by now, so the rows end up in the order of the lists.
    for (const auto& person : credits_.project)
        project_->layout()->addWidget(contributorRow(person, project_));
    for (const auto& person : credits_.testers)
        testers_->layout()->addWidget(contributorRow(person, testers_));
    // The contributors are a single label, so replacing its text is enough and there is nothing to
    // delete.
    contributors_->setText(QString::fromStdString(credits_.contributorsSentence()));
}

} // namespace Corvale
