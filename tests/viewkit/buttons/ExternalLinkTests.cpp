// The kit's outward links and labelled rows, offscreen.

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "viewkit/buttons/ExternalLink.hpp"
#include "viewkit/buttons/LinkButton.hpp"
#include "viewkit/forms/PreferLabeledContent.hpp"

namespace {

// Catches what would go to the desktop's default handlers.
class OpenedURLs : public QObject {
    Q_OBJECT
  public:
    // Registers this object for the three schemes, so that openUrl() calls the slot instead of
    // starting a browser or file manager. The slot is looked up by name, so its name and the
    // string must agree.
    OpenedURLs() {
        for (const auto* scheme : {"file", "https", "http"})
            QDesktopServices::setUrlHandler(scheme, this, "opened");
    }
    // The handlers are global to the process; left in place they would point to a destroyed object
    // and affect later tests.
    ~OpenedURLs() override {
        for (const auto* scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
  public slots:
    void opened(const QUrl& url) { urls.append(url); }
};

} // namespace

// Builds one button per text and checks that visibility and hasLink() agree. Blank text, text with
// spaces and an address with an unclosed bracket must all leave the button hidden even though its
// window is shown.
TEST(LinkButton, ShowsOnlyForAnAddressTheParserAccepts) {
    struct Case {
        const char* text;
        bool shown;
    };
    const Case cases[] = {
        {"https://example.org/people/a", true}, {"", false}, {"   ", false}, {"not a url", false}, {"http://[::1", false},
    };
    // The record is shared by all cases, and the size check below expects 1 because a single case
    // is shown and clicked. A second shown case would need a higher count.
    OpenedURLs opened;
    for (const auto& c : cases) {
        QWidget window;
        auto* button = new ViewKit::LinkButton(c.text, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(button->isVisible(), c.shown) << c.text;
        EXPECT_EQ(button->hasLink(), c.shown) << c.text;
        if (!c.shown) continue;
        EXPECT_EQ(button->toolTip(), QString(c.text));
        EXPECT_EQ(button->accessibleName(), "Jump to URL");
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(opened.urls.size(), 1);
        EXPECT_EQ(opened.urls.front(), QUrl(c.text));
    }
}

TEST(ExternalLink, OpensOrRevealsItsDestination) {
    // One link opens a folder and the other reveals a file inside it. The file is never created;
    // its path alone is enough to work out the enclosing folder.
    QTemporaryDir folder;
    const auto file = QDir(folder.path()).filePath("notes.txt");
    OpenedURLs opened;
    QWidget window;
    auto* open = new ViewKit::ExternalLink(QString("Application Support"), std::nullopt, false,
                                           QUrl::fromLocalFile(folder.path()), nullptr, new QLabel("path"), &window);
    auto* reveal = new ViewKit::ExternalLink(std::nullopt, QString("sub"), true, QUrl::fromLocalFile(file), nullptr,
                                             nullptr, &window);
    // Without a layout both links would lie on top of each other at the origin, and the click
    // meant for the first could land on the second.
    reveal->move(0, 80);
    window.resize(400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(open->titleLabel()->text(), "Application Support");
    EXPECT_EQ(open->subtitleLabel(), nullptr);
    EXPECT_EQ(reveal->titleLabel(), nullptr);

    // A click in the padding, away from every label, still opens.
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.back(), QUrl::fromLocalFile(folder.path()));
    // Without a file-manager service (a name nobody owns) revealing opens the
    // enclosing folder.
    EXPECT_FALSE(ViewKit::ExternalLink::reveal(QUrl::fromLocalFile(file), "org.corvale.tests.NoFileManager"));
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls.back(), QUrl::fromLocalFile(folder.path()));
}

// A title goes into the label column with the value beside it. An empty title must still place its
// value in the field column, so the values stay aligned.
TEST(PreferLabeledContent, PutsTheTitleInTheLabelColumn) {
    QWidget window;
    auto* form = new QFormLayout(&window);
    auto* value = new QLabel("42");
    auto* label = ViewKit::PreferLabeledContent{"Mission", value}.addTo(*form);
    auto* unlabeled = new QLabel("7");
    ViewKit::PreferLabeledContent{"", unlabeled}.addTo(*form);
    EXPECT_EQ(form->itemAt(0, QFormLayout::LabelRole)->widget(), label);
    EXPECT_EQ(label->text(), "Mission");
    EXPECT_EQ(form->itemAt(0, QFormLayout::FieldRole)->widget(), value);
    EXPECT_EQ(form->itemAt(1, QFormLayout::FieldRole)->widget(), unlabeled);
}

#include "ExternalLinkTests.moc"
