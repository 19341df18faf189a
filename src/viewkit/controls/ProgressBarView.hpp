#pragma once
// A horizontal progress bar, filled from the left in proportion to a
// fraction clamped to 0...1, with rounded ends (radius min(height/2, 8)).
// Changes of the fraction animate linearly over 0.35 s unless the bar was
// made without animation. The processing progress view and the remote query
// status use it.

#include <QColor>
#include <QWidget>

#include <optional>

#include "viewkit/bindings/Binding.hpp"

class QVariantAnimation;

namespace ViewKit {

class ProgressBarView : public QWidget {
    Q_OBJECT
public:
    // An animation of the fraction: linear over `seconds`.
    struct Animation {
        double seconds = 0.35;
        static Animation linear() { return {}; }
    };

    // Track: the palette's secondary (placeholder) colour at 30 % opacity; linear animation.
    ProgressBarView(Binding<double> value, QColor barColor, QWidget* parent = nullptr);
    ProgressBarView(Binding<double> value, QColor barColor, QColor backgroundColor, bool animate,
                    QWidget* parent = nullptr);
    ProgressBarView(Binding<double> value, QColor barColor, QColor backgroundColor,
                    std::optional<Animation> animation, QWidget* parent = nullptr);

    // The fraction drawn now (during an animation, between the old and new one).
    double shownFraction() const { return shown_; }
    double fraction() const;
    bool animate() const { return animate_; }
    QSize sizeHint() const override { return {200, 10}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();

    Binding<double> value_;
    QColor barColor_;
    QColor backgroundColor_;
    bool animate_;
    std::optional<Animation> animation_;
    double shown_ = 0;
    QVariantAnimation* running_ = nullptr;
    Observation observation_;
};

} // namespace ViewKit
