/*
 * Builds small plots inside plain QWidgets and checks panel layout, hit tests, theme colours,
 * identifier parsing and PDF output. A plot has no panels until setPlotView hands it a container,
 * which runs reloadPlot; the tests then read the panels through plotViews and their axis rects
 * through plotGraphs. The PDF test also runs the external pdfinfo tool on the written file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <qcustomplot.h>

#include "DataPlot/DataPlot.hpp"

using namespace DataPlot;

namespace {

// A plot of `panels` panels, each with one line.
class TestPlot : public DataPlot::DataPlot {
public:
    explicit TestPlot(int panels, PlotTheme theme = PlotTheme::black) : panels_(panels) { setTheme(theme); }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        ++reloads;
        embedHostingViews(panels_, 10, 55);
        for (QCustomPlot* view : plotViews()) {
            makeGraph(view);
            auto* graph = view->addGraph();
            graph->setData(QVector<double>{0, 1, 2}, QVector<double>{0, 1, 0});
            view->xAxis->setRange(0, 2);
            view->yAxis->setRange(0, 1);
        }
    }
    int reloads = 0;

private:
    int panels_;
};

} // namespace

TEST(DataPlot, PanelsStackFromTheBottomWithRoundedEdges) {
    QWidget container;
    container.resize(400, 300);
    container.show();
    TestPlot plot(3);
    plot.setPlotView(&container);
    EXPECT_EQ(plot.reloads, 1);
    ASSERT_EQ(plot.plotViews().size(), 3u);
    ASSERT_EQ(plot.plotGraphs().size(), 3u);
    const auto heights = [&] {
        std::vector<int> h;
        for (auto* v : plot.plotViews()) h.push_back(v->height());
        return h;
    };
    // The heights add up to 297, three pixels short of the container's 300.
    EXPECT_EQ(heights(), (std::vector<int>{132, 78, 87}));
    // QRect::bottom() is the last row inside the rect, 299 here, hence the + 1.
    EXPECT_EQ(plot.plotViews()[0]->geometry().bottom() + 1, 300); // panel 0 at the bottom
    EXPECT_GT(plot.plotViews()[0]->y(), plot.plotViews()[1]->y());

    // Hit tests count y upwards: panel 0 covers y 0...132 from the bottom.
    EXPECT_EQ(plot.plotViewIndex(QPoint(10, 299)), 0);
    // y = 150 from the top is also 150 from the bottom: above panel 0's 132 and below 132 + 78 =
    // 210, so panel 1.
    EXPECT_EQ(plot.plotViewIndex(QPoint(10, 150)), 1);
    EXPECT_EQ(plot.plotViewIndex(QPoint(10, 310)), std::nullopt);
    // The far edges count as inside, so 400 is accepted for a width of 400 and 401 is not.
    EXPECT_TRUE(plot.containsEvent(QPoint(400, 300), &container));
    EXPECT_FALSE(plot.containsEvent(QPoint(401, 10), &container));
    EXPECT_FALSE(plot.containsEvent(QPoint(10, 10), nullptr));

    container.resize(400, 600);
    const auto total = [&] {
        int sum = 0;
        for (int h : heights()) sum += h;
        return sum;
    };
    // Waits with the event loop running, so the panels may follow the resize later; again three
    // pixels are short, 600 - 3 = 597.
    EXPECT_TRUE(QTest::qWaitFor([&] { return total() == 597; })) << total();

    TestPlot single(1);
    QWidget other;
    other.resize(200, 120);
    single.setPlotView(&other);
    EXPECT_EQ(single.plotViews()[0]->geometry(), QRect(0, 0, 200, 120));
}

TEST(DataPlot, ThemesColoursAndIdentifiers) {
    QWidget container;
    container.resize(200, 100);
    TestPlot dark(1, PlotTheme::black);
    dark.setPlotView(&container);
    const QImage image = dark.plotViews()[0]->toPixmap(200, 100).toImage();
    EXPECT_EQ(image.pixelColor(100, 2), QColor(Qt::black));
    QWidget lightContainer;
    lightContainer.resize(200, 100);
    TestPlot light(1, PlotTheme::white);
    light.setPlotView(&lightContainer);
    EXPECT_EQ(light.plotViews()[0]->toPixmap(200, 100).toImage().pixelColor(100, 2), QColor(Qt::white));
    EXPECT_EQ(light.themeForegroundColor(), Colours::Color(Colours::ColorCase::macOsBlack));
    EXPECT_EQ(dark.themeFillColor(), Colours::Color(Colours::ColorCase::macOsDarkGray));

    EXPECT_EQ(DataPlot::DataPlot::plotColor(QString("Red")), std::nullopt);
    EXPECT_EQ(DataPlot::DataPlot::plotColor(std::nullopt), std::nullopt);
    EXPECT_EQ(DataPlot::DataPlot::plotColor(QString("verylightgray")), QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1));
    EXPECT_EQ(DataPlot::DataPlot::plotColor(QString("orange")), QColor::fromRgbF(1, 0.5f, 0, 1));

    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. The text is read as a raw number: with 3 as the second argument, 2 is
    // accepted and 3 refused, and a case name gives nothing.
    EXPECT_EQ((identifierFrom<DefaultPlotIdentifier, 3>(QVariant(QString("2")))), DefaultPlotIdentifier::fit);
    EXPECT_EQ((identifierFrom<DefaultPlotIdentifier, 3>(QVariant(QString("3")))), std::nullopt);
    EXPECT_EQ((identifierFrom<DefaultPlotIdentifier, 3>(QVariant(QString("fit")))), std::nullopt);
    EXPECT_EQ((identifierFrom<DefaultPlotIdentifier, 3>(QVariant())), std::nullopt);
    EXPECT_EQ((identifierFrom<DefaultPlotWithMarkerIdentifier, 7>(QVariant(QString("6")))),
              DefaultPlotWithMarkerIdentifier::permantentHorizontalPlotMarker);

    dark.plotViews()[0]->xAxis->setRange(2000, 5000);
    // The axis limits are divided by the scale: 2000 / 1000 = 2 and 5000 / 1000 = 5.
    const auto [from, to] = DataPlot::DataPlot::visibleXRange(dark.plotGraphs()[0], 1000);
    EXPECT_DOUBLE_EQ(from, 2);
    EXPECT_DOUBLE_EQ(to, 5);
    // A null axis rect gives the pair 0, 0, which callers can't tell from a real range of 0 to 0.
    EXPECT_EQ(DataPlot::DataPlot::visibleXRange(nullptr, 1), std::make_pair(0.0, 0.0));
}

TEST(DataPlot, PdfOnePageOfTheMediaBox) {
    QWidget container;
    container.resize(400, 300);
    TestPlot plot(2, PlotTheme::print);
    plot.setPlotView(&container);
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.pdf");
    // Page sizes as asked, also one a hair away from A4 (595 x 842).
    for (const QSize page : {QSize(400, 300), QSize(597, 842), QSize(842, 597)}) {
        // The same path is written each time, so a write has to replace the file before it. The
        // page follows the rect passed in, not the 400 x 300 container.
        plot.writePDF(path, QRectF(QPointF(0, 0), page));
        ASSERT_TRUE(QFile::exists(path));
        QProcess info;
        info.start("pdfinfo", {path});
        // -1 waits without a time limit, but a tool that can't be started still returns false and
        // ends the test.
        ASSERT_TRUE(info.waitForFinished(-1)) << "pdfinfo (poppler-utils) did not run";
        ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
        const QString text = info.readAllStandardOutput();
        EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
        // A page snapped to A4 would read 595 x 842 here and fail the match for 597 x 842.
        EXPECT_TRUE(text.contains(QRegularExpression(QString("Page size:\\s+%1 x %2 pts").arg(page.width()).arg(page.height()))))
            << text.toStdString();
    }
    plot.writePDF(path, QRectF(0, 0, 400, 300));

    const QString unwritable = dir.filePath("missing/folder/plot.pdf");
    EXPECT_THROW(plot.writePDF(unwritable, QRectF(0, 0, 400, 300)), PlotError);
    EXPECT_FALSE(QFile::exists(unwritable));
    // The failed write must leave no file behind, so the one from the good writes stands alone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plot.pdf"});
    EXPECT_FALSE(plot.pdfData(QRectF(0, 0, 0, 0)).has_value());

    // A plot without panels still gives one empty page.
    TestPlot empty(1);
    // setPlotView was not called, so reloadPlot has not run and there are no panels despite the 1.
    EXPECT_TRUE(empty.pdfData(QRectF(0, 0, 100, 100)).has_value());
}
