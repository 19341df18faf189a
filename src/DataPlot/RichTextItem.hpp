#pragma once
// A rich-text (HTML) label of a QCustomPlot, painted from a text document so
// that its colours, fonts, sub- and superscripts are kept. Its `position`
// anchors the corner or edge named by the position alignment, like
// QCPItemText's.

#include <QTextDocument>

#include <optional>

#include <qcustomplot.h>

namespace DataPlot {

class RichTextItem : public QCPAbstractItem {
public:
    explicit RichTextItem(QCustomPlot* plot);

    QCPItemPosition* const position;

    void setHtml(const QString& html);
    QString html() const { return html_; }
    QString plainText() const { return document_.toPlainText(); }
    void setPositionAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
    Qt::Alignment positionAlignment() const { return alignment_; }
    void setPadding(const QMargins& padding) { padding_ = padding; }
    // The label's rectangle in pixels, padding included.
    QRectF boundingRect() const;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;

protected:
    void draw(QCPPainter* painter) override;

private:
    QString html_;
    QTextDocument document_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignBottom;
    QMargins padding_;
};

// Pins an item at a data point of a graph (its bottom and left axes) and
// clips it to the graph.
void pinToData(QCPAbstractItem* item, QCPItemPosition* position, QCPAxisRect* graph, double x, double y);
// A right-aligned plain text item in a colour and pixel size (the plot's when absent).
QCPItemText* plainTextItem(QCustomPlot* plot, const QString& text, std::optional<QColor> colour,
                           std::optional<float> pixelSize);

} // namespace DataPlot
