#pragma once
// The catalog stepper of the Event Catalog window, shown while the project
// has two or more catalogs: previous button, slider and next button over the
// catalog list, the buttons disabled at the ends of the list. A step moves
// the thumb to where the model says the new catalog is; a seek selects the
// catalog at that relative place (after a step only when the thumb moved).

#include "app/ui/viewers/ViewerStepperView.hpp"

namespace Corvale {

class CatalogViewModel;

class CatalogSelectionView : public ViewerStepperView {
  public:
    explicit CatalogSelectionView(CatalogViewModel& model, QWidget* parent = nullptr);

  private:
    void updateButtons();
    CatalogViewModel& model_;
};

} // namespace Corvale
