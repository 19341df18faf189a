#pragma once
// The navigation strip at the top of a packet window: a button for the
// previous packet, a slider over the filtered packets and a button for the
// next one. The slider's position p (0 to 1) stands for the packet at
// (n - 1) x p, halves rounded up; which packet is marked is the window
// model's, 0.05 s after the last move. A filter change puts the slider back
// to the start.

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace Corvale {

class AnalyzerViewModel;

class AnalyzerSelectionBarView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int sliderSteps = 100000;

    explicit AnalyzerSelectionBarView(AnalyzerViewModel& model, QWidget* parent = nullptr);

    double position() const { return position_; }
    // As a user's slider move to `position`.
    void setPosition(double position);

    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QSlider* slider() const { return slider_; }
    QLabel* minimumLabel() const { return minimum_; }
    QLabel* maximumLabel() const { return maximum_; }

  private:
    void refresh();
    void moveSlider(double position);

    AnalyzerViewModel& model_;
    QToolButton* previous_;
    QToolButton* next_;
    QSlider* slider_;
    QLabel* minimum_;
    QLabel* maximum_;
    double position_ = 0;
    bool moving_ = false;
};

} // namespace Corvale
