#pragma once
// The catalog stepper of the Event Catalog window, shown while the project
// has two or more catalogs: a button to the previous catalog, a slider over
// the catalog list (its ends labelled "1" and the number of catalogs) and a
// button to the next one. The buttons are disabled at the ends of the list.
// Every change of the position, by either button or the slider, selects the
// catalog at that relative place; the buttons move the thumb to where the
// model says the new catalog is.

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace Corvale {

class CatalogViewModel;

class CatalogSelectionView : public QWidget {
  public:
    static constexpr int sliderSteps = 1000000;

    explicit CatalogSelectionView(CatalogViewModel& model, QWidget* parent = nullptr);

    double position() const { return position_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QSlider* slider() const { return slider_; }
    QLabel* maximumLabel() const { return maximum_; }

  private:
    void setPosition(double position);
    void updateButtons();

    CatalogViewModel& model_;
    double position_ = 0;
    QToolButton* previous_;
    QToolButton* next_;
    QSlider* slider_;
    QLabel* maximum_;
};

} // namespace Corvale
