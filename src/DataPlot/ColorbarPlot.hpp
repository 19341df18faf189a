#pragma once
// Plots whose symbols or bars are coloured by an event quantity, with the
// main graph on the left and, when the colour code calls for one, a colour
// bar 100 pixels wide on the right: `XYColorbarPlot` (symbol colour codes)
// and `BarColorbarPlot` (bar colour codes).

#include <QPointer>

#include <optional>

#include "DataPlot/BarColorCode.hpp"
#include "DataPlot/ColorBarDefinition.hpp"
#include "DataPlot/DataPlot.hpp"
#include "DataPlot/SymbolColorCode.hpp"

namespace DataPlot {

class ColorbarPlot : public DataPlot {
public:
    static constexpr int colorBarWidth = 100;

    QCustomPlot* mainHostingView() const { return mainHostingView_; }
    QCustomPlot* colorBarHostingView() const { return colorBarHostingView_; }
    QCPAxisRect* mainGraph() const;
    QCPAxisRect* colorBarGraph() const;

    void embedColorBarViews();
    void removeColorBarViews();
    void makeColorBarGraphs();
    void makeMainGraph();
    void makeColorBarGraph();
    void layoutColorBar(int width, int height);
    void layoutHostingViews() override;
    // Frame axes of the main graph.
    void setupMainGraphAxes();
    // The colour bar's value axis over the definition's range, with the table as the plot area's image.
    void setupColorBar(const std::optional<ColorBarDefinition>& definition);

protected:
    virtual bool showsColorBar() const = 0;
    virtual bool hasColorCode() const = 0;

private:
    QCustomPlot* mainHostingView_ = nullptr;
    QCustomPlot* colorBarHostingView_ = nullptr;
    // Graphs go with their hosting views; a graph whose view was removed reads as none.
    QPointer<QCPAxisRect> mainGraph_;
    QPointer<QCPAxisRect> colorBarGraph_;
};

class XYColorbarPlot : public ColorbarPlot {
public:
    virtual SymbolColorCode colorCode() const = 0;

protected:
    bool showsColorBar() const override {
        const auto c = colorCode();
        return c != SymbolColorCode::none && c != SymbolColorCode::compositionType && c != SymbolColorCode::sigma;
    }
    bool hasColorCode() const override { return colorCode() != SymbolColorCode::none; }
};

class BarColorbarPlot : public ColorbarPlot {
public:
    virtual BarColorCode colorCode() const = 0;

protected:
    bool showsColorBar() const override {
        const auto c = colorCode();
        return !(c == BarColorCode::none) && !(c == BarColorCode::compositionType);
    }
    bool hasColorCode() const override { return !(colorCode() == BarColorCode::none); }
};

} // namespace DataPlot
