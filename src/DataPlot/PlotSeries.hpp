#pragma once
// The series DataPlot adds to its graphs: QCustomPlot's graph and bars with
// data labels drawn at their records, and bars that stand on bases of their
// own (one per record) instead of one common base.
//
// A record shows the label its data source gives it, whether or not the
// series has data labels on; with them on, the other records show their
// values. A label sits `offset` pixels away from its record (0 unless labels
// are on), centred on the edge that faces the record, and is turned
// `rotation` radians counter-clockwise about that point. Scatter labels stand
// above their points; bar labels beyond the bar's tip (above or below, right
// or left of its base). Only the records inside the key axis's range are
// labelled.
//
// QCustomPlot keeps a series' data sorted by key and looks the shown range
// up by bisection. Records that do not come in ascending order of x are
// therefore handed over sorted, each remembering its record index: labels
// and bases stay with their records, and a scatter line still joins the
// records in record order (x = 5, 1, 3, 2, 4 runs back and forth).

#include <optional>
#include <vector>

#include <qcustomplot.h>

#include "DataPlot/DataLabel.hpp"

namespace DataPlot {

// The data labels of a series, one per record in record order.
class RecordLabels {
public:
    virtual ~RecordLabels() = default;
    // The colour of plain labels that bring none.
    void setLabelColor(QColor color) { color_ = color; }
    QColor labelColor() const { return color_; }
    // Data labels on: their offset and rotation, and values where the data source gives no label.
    void showLabels(double offset, double rotation);
    bool showsLabels() const { return shown_; }
    double labelOffset() const { return offset_; }
    double labelRotation() const { return rotation_; }
    // The data source's labels by record (empty: none).
    void setDataLabels(std::vector<std::optional<DataLabel>> labels) { labels_ = std::move(labels); }
    // The label a record shows: the data source's, else with labels on its value.
    std::optional<DataLabel> labelOf(int index, double value) const;

    // The record index of each position of the sorted data (empty: records
    // came in ascending order, positions are record indexes).
    void setRecordOrder(std::vector<int> recordAtPosition);
    bool inRecordOrder() const { return records_.empty(); }
    int recordAt(int position) const;
    int positionOf(int record) const;

protected:
    bool labelsAnyRecord() const { return shown_ || !labels_.empty(); }
    // Draws a record's label away from `point` in the direction (dx, dy), a unit step in pixels.
    void drawLabel(QCPPainter* painter, const QFont& font, int index, double value, QPointF point, QPointF direction) const;

private:
    bool shown_ = false;
    double offset_ = 0;
    double rotation_ = 0;
    QColor color_;
    std::vector<std::optional<DataLabel>> labels_;
    std::vector<int> records_;
    std::vector<int> positions_;
};

class ScatterPlot : public QCPGraph, public RecordLabels {
public:
    ScatterPlot(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

protected:
    void draw(QCPPainter* painter) override;
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};

class BarPlot : public QCPBars, public RecordLabels {
public:
    BarPlot(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPBars(keyAxis, valueAxis) {}

    // Each bar from its own base (record order) instead of the common base value.
    void setBases(std::vector<double> bases);
    bool basesVary() const { return bases_.has_value(); }
    double baseOf(int index) const;
    // A record's bar in pixels; empty for a record that has no finite key, tip or base.
    QRectF barRect(int index) const;

protected:
    void draw(QCPPainter* painter) override;

private:
    // The bar at a position of the sorted data.
    QRectF barRectAt(int position) const;
    std::optional<std::vector<double>> bases_;
};

} // namespace DataPlot
