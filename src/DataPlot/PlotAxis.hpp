#pragma once
// An axis of a graph whose title can stand displaced from where QCustomPlot
// puts it (`setAxisTitle`'s displacement: x to the right, y upwards, in
// pixels). Every axis of a hosting view is one: the four a new QCustomPlot
// makes are swapped for these, and further axes are added as these.

#include <QPointF>

#include <qcustomplot.h>

namespace DataPlot {

class PlotAxis : public QCPAxis {
public:
    PlotAxis(QCPAxisRect* rect, AxisType type);

    QPointF titleDisplacement() const { return titleDisplacement_; }
    void setTitleDisplacement(QPointF displacement) { titleDisplacement_ = displacement; }

    // A further axis on a side of the rect.
    static QCPAxis* add(QCPAxisRect* rect, AxisType type);
    // Replaces the four axes of the plot's first axis rect by PlotAxis ones
    // with the same visibility, layers, grids and drag and zoom roles.
    static void replaceDefaultAxes(QCustomPlot& plot);

protected:
    void draw(QCPPainter* painter) override;

private:
    QPointF titleDisplacement_;
};

} // namespace DataPlot
