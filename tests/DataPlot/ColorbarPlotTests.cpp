#include <gtest/gtest.h>

#include <qcustomplot.h>

#include "DataPlot/ColorbarPlot.hpp"

using namespace DataPlot;

namespace {

class SymbolPlot : public XYColorbarPlot {
public:
    explicit SymbolPlot(SymbolColorCode code) : code_(code) {}
    SymbolColorCode colorCode() const override { return code_; }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        embedColorBarViews();
        makeColorBarGraphs();
    }

private:
    SymbolColorCode code_;
};

class BarPlot : public BarColorbarPlot {
public:
    explicit BarPlot(BarColorCode code) : code_(code) {}
    BarColorCode colorCode() const override { return code_; }
    void updatePlot(double, double) override {}
    void reloadPlot() override {
        embedColorBarViews();
        makeColorBarGraphs();
    }

private:
    BarColorCode code_;
};

} // namespace

TEST(ColorbarPlot, ViewsAndLayout) {
    QWidget container;
    container.resize(500, 300);
    SymbolPlot sigma(SymbolColorCode::sigma);
    sigma.setPlotView(&container);
    ASSERT_EQ(sigma.plotViews().size(), 1u);
    sigma.layoutColorBar(500, 300);
    EXPECT_EQ(sigma.mainHostingView()->geometry(), QRect(0, 0, 500, 300));
    EXPECT_EQ(sigma.colorBarGraph(), nullptr); // a colour code without a bar view: no graph
    SymbolPlot composition(SymbolColorCode::compositionType);
    QWidget other;
    other.resize(500, 300);
    composition.setPlotView(&other);
    EXPECT_EQ(composition.colorBarGraph(), nullptr);

    QWidget barContainer;
    barContainer.resize(500, 300);
    BarPlot rise(BarColorCode::riseTime);
    rise.setPlotView(&barContainer);
    ASSERT_EQ(rise.plotViews().size(), 2u);
    rise.layoutColorBar(500, 300);
    EXPECT_EQ(rise.mainHostingView()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(rise.colorBarHostingView()->geometry(), QRect(400, 0, 100, 300));

    // Removing the views takes their graphs along: nothing is left to set up.
    rise.removeColorBarViews();
    EXPECT_TRUE(rise.plotViews().empty());
    EXPECT_EQ(rise.mainGraph(), nullptr);
    EXPECT_EQ(rise.colorBarGraph(), nullptr);
    rise.setupColorBar(rise.colorCode().colorBar({1, 10}));
}

TEST(ColorbarPlot, ColourBarAxis) {
    QWidget container;
    container.resize(500, 300);
    BarPlot charge(BarColorCode::impactCharge);
    charge.setPlotView(&container);
    auto bar = charge.colorCode().colorBar({1, 1000});
    ASSERT_TRUE(bar);
    charge.setupColorBar(bar);
    QCPAxis* y = charge.colorBarGraph()->axis(QCPAxis::atLeft);
    EXPECT_EQ(y->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(y->range(), QCPRange(1, 1000));
    EXPECT_EQ(y->label(), "Impact Charge (fC)");
    EXPECT_FALSE(charge.colorBarGraph()->background().isNull());

    ColorBarDefinition discrete;
    discrete.type = ColorBarDefinition::AxisType::discrete;
    discrete.range = {5, 6};
    charge.setupColorBar(discrete);
    EXPECT_EQ(y->range(), QCPRange(1, 1000)); // untouched
    charge.setupColorBar(std::nullopt);

    SymbolPlot speed(SymbolColorCode::impactSpeed);
    QWidget other;
    other.resize(500, 300);
    speed.setPlotView(&other);
    speed.setupMainGraphAxes();
    EXPECT_EQ(speed.mainGraph()->axis(QCPAxis::atLeft)->range(), QCPRange(0, 10));
    EXPECT_EQ(speed.mainGraph()->axis(QCPAxis::atBottom)->range(), QCPRange(0, 1));
    EXPECT_TRUE(speed.mainGraph()->axis(QCPAxis::atTop)->visible());
    speed.mainHostingView()->toPixmap(400, 300); // renders
}
