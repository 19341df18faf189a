#pragma once
// The widgets that put a plot on screen. `PlotbedView` makes a plain
// container, hands it to its plot (`setPlotView`) and runs an optional update
// callback with the container and the plot whenever asked. `PlotView` is a
// container that takes another widget's geometry and tells a delegate of
// every size change (an off-screen twin of an on-screen plot, for PDF output).

#include <QWidget>

#include <functional>
#include <memory>

#include "DataPlot/DataPlot.hpp"

namespace DataPlot {

class PlotbedView : public QWidget {
public:
    using Update = std::function<void(QWidget* container, const std::shared_ptr<DataPlot>& dataSource)>;

    explicit PlotbedView(std::shared_ptr<DataPlot> dataSource, Update update = {}, QWidget* parent = nullptr);

    QWidget* container() const { return container_; }
    const std::shared_ptr<DataPlot>& dataSource() const { return dataSource_; }
    // Runs the update callback (the view neither resizes nor reloads the plot itself).
    void updateView();

private:
    std::shared_ptr<DataPlot> dataSource_;
    Update update_;
    QWidget* container_;
};

class PlotViewDelegate {
public:
    virtual ~PlotViewDelegate() = default;
    virtual void setFrameSize(QSize size) = 0;
};

class PlotView : public QWidget {
public:
    explicit PlotView(const QWidget* view, QWidget* parent = nullptr);
    // Takes the geometry of `view`; returns this view for chaining.
    PlotView* matchGeometry(const QWidget* view);
    std::weak_ptr<PlotViewDelegate> delegate;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// Gives the plot panels among `target`'s children the geometry of the panels
// at the same places among `source`'s children (an off-screen twin laid out
// like the plot on screen); nothing when the two have different numbers of
// children.
void syncSubviewFrames(QWidget* target, const QWidget* source);

} // namespace DataPlot
