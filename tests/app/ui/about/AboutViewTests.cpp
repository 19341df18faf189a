// The About window, its credits and licence panes and the release notes,
// offscreen, tried as a new user would.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

#include "TestLog/LogCapture.hpp"
#include "app/ui/about/AboutView.hpp"
#include "app/ui/about/CreditsView.hpp"
#include "app/ui/document/DiagnosticsInfoView.hpp"
#include "app/ui/about/HTMLView.hpp"
#include "app/ui/about/LicenseList.hpp"
#include "app/ui/about/LicenseView.hpp"
#include "app/ui/about/ProcessingProgressView.hpp"
#include "app/ui/about/ReleaseNotesView.hpp"
#include "viewkit/buttons/LinkButton.hpp"
#include "viewkit/controls/ProgressBarView.hpp"

using namespace Corvale;

namespace {

// The stream is a temporary, so it is flushed and closed before the path is returned and a view
// can read the whole text at once. A second call with the same name replaces the earlier content,
// which the pane test uses to change the credits under an open window.
std::filesystem::path writeFile(const QTemporaryDir& directory, const QString& name, const std::string& text) {
    const auto path = std::filesystem::path(directory.filePath(name).toStdString());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The link button beside a name label, shown or not.
bool hasShownLink(const QLabel* name) {
    // The search covers the label's parent widget, so the answer is about this one name as long as
    // each name sits with its link in a row of its own. A child of an unshown window counts as not
    // visible in Qt, so the view has to be shown before this is asked.
    for (auto* link : name->parentWidget()->findChildren<ViewKit::LinkButton*>())
        if (link->isVisible()) return true;
    return false;
}

QStringList texts(const QList<QLabel*>& labels) {
    QStringList all;
    for (const auto* label : labels)
        all.append(label->text());
    return all;
}

// Only the web address varies between the tests; the name, version and build stay fixed so that
// the version text can be compared literally.
AboutView::Identity identity(QString webAddress) {
    return {"Corvale", "0.1.0", "7", "", std::move(webAddress)};
}

} // namespace

// Follows the window from the credits to the licences and back, with the credits file changed in
// between to tell a fresh read from a kept one.
TEST(AboutView, OpensOnTheCreditsAndSwitchesPanes) {
    QTemporaryDir directory;
    const auto credits = writeFile(directory, "Credits.json",
                                   R"({"project": [], "contributors": [{"name": "Ana"}], "testers": []})");
    AboutView about(identity("https://corvale.example.org/about"), {credits, LicenseView::licenseDirectory()});
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.size(), QSize(540, 320));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.pane(), AboutView::Pane::credits);
    EXPECT_TRUE(about.button(AboutView::Pane::credits)->isChecked());
    EXPECT_EQ(about.button(AboutView::Pane::credits)->text(), "Credits");
    EXPECT_EQ(about.button(AboutView::Pane::license)->text(), "Licenses");
    // The second and third identity entries make up this text: "0.1.0" and "7" give "Version 0.1.0
    // (7)".
    EXPECT_EQ(about.versionLabel()->text(), "Version 0.1.0 (7)");
    ASSERT_NE(about.webLink(), nullptr);
    EXPECT_TRUE(about.webLink()->text().contains(">corvale.example.org<"));
    // The names may arrive after the window is exposed, so the label is polled while the event
    // loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return about.creditsView()->contributorsLabel()->text() == "Ana"; }));

    // The picture is taken before the click, as the reference that the licence pane must differ
    // from. It catches a pane that is switched in name but not drawn.
    const QImage creditsShown = about.panes()->grab().toImage();
    QTest::mouseClick(about.button(AboutView::Pane::license), Qt::LeftButton);
    EXPECT_EQ(about.pane(), AboutView::Pane::license);
    EXPECT_TRUE(about.button(AboutView::Pane::license)->isChecked());
    EXPECT_FALSE(about.button(AboutView::Pane::credits)->isChecked());
    EXPECT_TRUE(about.licenseView()->isVisible());
    EXPECT_NE(about.panes()->grab().toImage(), creditsShown);

    // Back on the credits, the file is read again.
    writeFile(directory, "Credits.json", R"({"project": [], "contributors": [{"name": "Bo"}], "testers": []})");
    // The button is clicked after the file was rewritten, so "Bo" can only come from a new read; a
    // pane that kept its first result would still show "Ana".
    QTest::mouseClick(about.button(AboutView::Pane::credits), Qt::LeftButton);
    EXPECT_EQ(about.pane(), AboutView::Pane::credits);
    EXPECT_TRUE(QTest::qWaitFor([&] { return about.creditsView()->contributorsLabel()->text() == "Bo"; }));
}

TEST(AboutView, WithoutAWebAddressShowsNoSiteLinks) {
    QTemporaryDir directory;
    AboutView about(identity(""), {writeFile(directory, "Credits.json", "{}"), LicenseView::licenseDirectory()});
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // With an empty address the link is not made at all, rather than made and hidden, so callers
    // of webLink() have to expect null.
    EXPECT_EQ(about.webLink(), nullptr);
    EXPECT_EQ(about.creditsView()->findChild<QLabel*>("webAddress"), nullptr);
    // Missing identity entries leave only the fixed parts.
    AboutView bare({"", "", "", "", ""}, {writeFile(directory, "Credits.json", "{}"), ""});
    // Two spaces stand before the brackets because the empty version lies between them: "Version "
    // + "" + " (" + "" + ")".
    EXPECT_EQ(bare.versionLabel()->text(), "Version  ()");
}

// Each case gives one file and what the view makes of it, including how many lines it logs. A file
// that cannot be used leaves the view empty but still usable.
TEST(CreditsView, ShowsTheFilesPeopleOrNothingForABadFile) {
    struct Case {
        const char* name;
        std::string json; // empty: no file
        QStringList project, testers;
        QString contributors;
        QList<bool> projectLinks;
        size_t logLines;
    };
    // In the first case "Zoë" comes before "ada" in the file, yet the label reads "ada and Zoë":
    // contributors are sorted without regard to letter case, while project names keep the file's
    // order. Of the four project entries just the first has a usable address; a missing, null or
    // malformed one gives a name without a link. In the second case one absent key discards the
    // whole file, so even "Mara" is not shown.
    const Case cases[] = {
        {"people",
         R"({"project": [{"name": "Mara", "url": "https://example.org/m"}, {"name": "Ivo"},
                          {"name": "Lu", "url": null}, {"name": "Kai", "url": "not a url"}],
             "contributors": [{"name": "Zoë"}, {"name": "ada"}], "testers": [{"name": "Tess"}], "x": 1})",
         {"Mara", "Ivo", "Lu", "Kai"}, {"Tess"}, "ada and Zoë", {true, false, false, false}, 0},
        {"no testers key", R"({"project": [{"name": "Mara"}], "contributors": [{"name": "a"}]})", {}, {}, "", {}, 1},
        {"bad JSON", "{", {}, {}, "", {}, 1},
        {"no file", "", {}, {}, "", {}, 0},
    };
    for (const auto& c : cases) {
        QTemporaryDir directory;
        // An empty text stands for a file that is never written, so the view gets a path to
        // nothing. That is expected to stay silent in the log, unlike a file with bad content.
        const auto file = c.json.empty() ? std::filesystem::path(directory.filePath("none.json").toStdString())
                                         : writeFile(directory, "Credits.json", c.json);
        // The capture starts before the view is made, so that a line logged during construction is
        // counted too.
        TestLog::LogCapture log("CreditsView");
        CreditsView view({}, file, "");
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_EQ(texts(view.projectNames()), c.project) << c.name;
        EXPECT_EQ(texts(view.testerNames()), c.testers) << c.name;
        EXPECT_EQ(view.contributorsLabel()->text(), c.contributors) << c.name;
        QList<bool> links;
        for (const auto* name : view.projectNames())
            links.append(hasShownLink(name));
        // Comparing the whole list also checks its length: a rejected file gives no names and
        // therefore no link entries.
        EXPECT_EQ(links, c.projectLinks) << c.name;
        EXPECT_EQ(log.lines().size(), c.logLines) << c.name;
    }
}

// Uses a directory with a single text first, to separate the rows, which come from the built-in
// list, from their texts, which come from files.
TEST(LicenseView, ListsTheBuildsComponentsWithTheirTexts) {
    QTemporaryDir directory;
    writeFile(directory, "Boost.txt", "Boost Software License - Version 1.0");
    LicenseView view(directory.path());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto names = texts(view.nameLabels());
    // There is one row for each built-in entry, whether or not its text exists; here nearly all
    // the texts are absent.
    ASSERT_EQ(names.size(), qsizetype(licenseRows.size()));
    // Alphabetical, letter case ignored.
    for (qsizetype i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].compare(names[i], Qt::CaseInsensitive), 0) << names[i].toStdString();
    // The first row's text arrives once it is on screen; a row without its
    // text shows it empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.textLabels().front()->text().isEmpty(); }));
    // This relies on the Boost entry sorting first. A new component that sorts before it would
    // move the text to another row and fail here.
    EXPECT_EQ(view.textLabels().front()->text(), "Boost Software License - Version 1.0");
    EXPECT_TRUE(view.textLabels()[1]->text().isEmpty());
    EXPECT_EQ(view.textLabels().front()->layoutDirection(), Qt::LeftToRight);

    // The texts built into the application: every row has one.
    for (const auto& row : licenseRows) {
        // The row's name is turned into a string from its pointer and length, so it need not end
        // in a null character. The name plus ".txt" must match the file name exactly, which makes
        // this loop fail for a component added without its text.
        QFile text(QDir(LicenseView::licenseDirectory())
                       .filePath(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())) + ".txt"));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << row.name;
        EXPECT_GT(text.size(), 0) << row.name;
    }
}

TEST(LicenseView, ReadsOnlyTheTextsOfRowsInView) {
    QScrollArea area;
    // The scroll area takes ownership of the view in setWidget, so the view is not deleted here.
    auto* view = new LicenseView();
    area.setWidget(view);
    area.setWidgetResizable(true);
    // The area is kept small so that the last row starts outside it; in a window tall enough for
    // the whole list the check for an empty last row would fail.
    area.resize(330, 280);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    const auto bodies = view->textLabels();
    // Waiting for the first text shows that reading has begun. Without it the last row could be
    // empty merely because nothing had been read yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bodies.front()->text().isEmpty(); }));
    EXPECT_TRUE(bodies.back()->text().isEmpty());
    // Scrolled to the end, the last row's text arrives.
    area.ensureWidgetVisible(bodies.back());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bodies.back()->text().isEmpty(); }));
}

TEST(HTMLView, ShowsTheShippedPageOrStaysBlank) {
    HTMLView notes("release-notes");
    EXPECT_TRUE(notes.hasPage());
    EXPECT_TRUE(notes.toPlainText().contains("Corvale"));
    // The page is drawn on the window colour of the palette.
    EXPECT_EQ(notes.palette().color(QPalette::Base), notes.palette().color(QPalette::Window));

    // An unknown page name is no error for the caller: the view is made, reports that it has no
    // page and stays empty.
    HTMLView missing("no-such-page");
    EXPECT_FALSE(missing.hasPage());
    EXPECT_TRUE(missing.toPlainText().isEmpty());
}

TEST(ReleaseNotesView, ContinueAndEscapeCloseTheWindow) {
    // The first round clicks the button and the second presses Escape. Each round needs a new
    // window because the previous one has been closed.
    for (const bool escape : {false, true}) {
        QWidget window;
        // The window is the view's parent and deletes it at the end of the round.
        auto* view = new ReleaseNotesView(&window);
        (void)view;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(view->continueButton()->text(), "Continue");
        EXPECT_GE(view->continueButton()->minimumWidth(), 120);
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            QTest::mouseClick(view->continueButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); })) << escape;
    }
}

// The panel reacts to the change from false to true, not to the value itself, so the test tries an
// unchanged value, the rise and the fall in turn.
TEST(ProcessingProgressView, ClosesItsWindowOnlyWhenShowProgressTurnsTrue) {
    auto show = ViewKit::State<bool>::make(false);
    auto value = ViewKit::State<double>::make(0.25);
    QWidget window;
    auto* panel = new ProcessingProgressView(show->binding(), value->binding(), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(panel->size(), QSize(250, 40));
    EXPECT_EQ(panel->bar()->height(), 7);
    EXPECT_DOUBLE_EQ(panel->bar()->fraction(), 0.25);
    show->set(false); // no change
    EXPECT_TRUE(window.isVisible());
    show->set(true);
    // The closing may be deferred to the event loop, hence a wait rather than a direct check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));

    // Turning false leaves the panel in place.
    auto shown = ViewKit::State<bool>::make(true);
    QWidget other;
    new ProcessingProgressView(shown->binding(), value->binding(), &other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    shown->set(false);
    // Pending events are run first, so that a close queued by the change would have taken effect
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.isVisible());
}

TEST(DiagnosticsInfoView, ShowsItsHeaderAtTheTop) {
    DiagnosticsInfoView view;
    view.resize(200, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.headings(), std::vector<QString>{"Diagnostics"});
    EXPECT_EQ(view.dividerCount(), 1);
    EXPECT_TRUE(view.shownRows().empty());
    auto* header = view.findChild<QLabel*>("inspectorHeading");
    ASSERT_NE(header, nullptr);
    // The header's lower edge is converted to the view's coordinates, since the label may sit
    // inside nested widgets. Below 60 of the 300 pixels of height means that it is at the top and
    // not centred.
    EXPECT_LT(header->mapTo(&view, header->rect().bottomLeft()).y(), 60);
}
