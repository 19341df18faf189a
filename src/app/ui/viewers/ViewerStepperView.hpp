#pragma once
// The stepper of a viewer window that walks a list (events, catalogs): a
// button to the previous entry, a slider over the list (its ends labelled
// "1" and the number of entries) and a button to the next entry. The slider
// seeks to a relative place (0 … 1); each button asks its step for the new
// relative place and moves the thumb there, then seeks there as well (with
// `seeksOnlyWhenMoved`, only when the thumb moved).

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;
class QToolButton;

namespace Corvale {

class ViewerStepperView : public QWidget {
  public:
    static constexpr int sliderSteps = 1000000;
    struct Steps {
        std::function<double()> previous;
        std::function<double()> next;
        std::function<void(double)> seek;
    };
    // The controls are named `<name>` + "Slider", "previous" + `<Name>` +
    // "Button", "next" + `<Name>` + "Button" and `<name>` + "CountLabel".
    ViewerStepperView(const QString& name, Steps steps, bool seeksOnlyWhenMoved, QWidget* parent = nullptr);

    double position() const { return position_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QSlider* slider() const { return slider_; }
    QLabel* maximumLabel() const { return maximum_; }
    void setCount(long long count);

  protected:
    void setPosition(double position);

  private:
    Steps steps_;
    bool seeksOnlyWhenMoved_;
    double position_ = 0;
    QToolButton* previous_;
    QToolButton* next_;
    QSlider* slider_;
    QLabel* maximum_;
};

} // namespace Corvale
