/*
 * Ties the previous, next and slider controls of the base class to the catalog view model. The
 * three callbacks change the model's selection; the model's signals then come back here to set the
 * count and the buttons, so the button states derive from the model and not from the slider.
 */
#include "app/ui/catalog/CatalogSelectionView.hpp"

#include <QToolButton>

#include "app/ui/catalog/CatalogViewModel.hpp"
#include "viewkit/style/Symbols.hpp"

namespace Corvale {

CatalogSelectionView::CatalogSelectionView(CatalogViewModel& model, QWidget* parent)
    : ViewerStepperView("catalog",
                        {[&model] { return model.selectPreviousCatalog(); }, [&model] { return model.selectNextCatalog(); },
                         [&model](double position) { model.selectCatalogAtPosition(position); }},
                        true, parent),
      model_(model) {
    setObjectName("CatalogSelectionView");
    previousButton()->setIcon(ViewKit::symbol("lessthan.square"));
    nextButton()->setIcon(ViewKit::symbol("greaterthan.square"));
    const auto count = [this] {
        setCount((long long)model_.catalogs().size());
        updateButtons();
    };
    connect(&model_, &CatalogViewModel::catalogsChanged, this, count);
    connect(&model_, &CatalogViewModel::selectedCatalogChanged, this, [this] { updateButtons(); });
    // The signals report later changes only, so the list the model already holds is counted once
    // here.
    count();
}

void CatalogSelectionView::updateButtons() {
    previousButton()->setEnabled(!model_.isFirstCatalogSelected());
    nextButton()->setEnabled(!model_.isLastCatalogSelected());
}

} // namespace Corvale
