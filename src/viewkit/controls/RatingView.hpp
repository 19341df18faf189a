#pragma once
// A star rating, 0 to 5 stars, bound to an integer: clicking a star writes
// its level, a notice of the owner redraws. Ratings outside the indicator's
// 32-bit range are shown clamped to it (and so to 0...5 stars).

#include <QWidget>

#include <cstdint>

#include "viewkit/bindings/Binding.hpp"

namespace ViewKit {

class RatingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumRating = 5;

    explicit RatingView(Binding<int64_t> rating, QWidget* parent = nullptr);

    // The indicator's value: the bound rating clamped to the 32-bit range.
    int32_t indicatorValue() const;
    QSize sizeHint() const override { return {maximumRating * 16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    Binding<int64_t> rating_;
    Observation observation_;
};

} // namespace ViewKit
