#include "app/ui/catalog/CatalogSelectionView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

#include "app/ui/catalog/CatalogViewModel.hpp"
#include "viewkit/Symbols.hpp"

namespace Corvale {

CatalogSelectionView::CatalogSelectionView(CatalogViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("CatalogSelectionView");
    previous_ = new QToolButton(this);
    previous_->setObjectName("previousCatalogButton");
    previous_->setIcon(ViewKit::symbol("lessthan.square"));
    previous_->setAutoRaise(true);
    next_ = new QToolButton(this);
    next_->setObjectName("nextCatalogButton");
    next_->setIcon(ViewKit::symbol("greaterthan.square"));
    next_->setAutoRaise(true);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("catalogSlider");
    slider_->setRange(0, sliderSteps);
    slider_->setTracking(true);
    auto* minimum = new QLabel("1", this);
    maximum_ = new QLabel(this);
    maximum_->setObjectName("catalogCountLabel");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(previous_);
    layout->addWidget(minimum);
    layout->addWidget(slider_, 1);
    layout->addWidget(maximum_);
    layout->addWidget(next_);

    connect(previous_, &QToolButton::clicked, this, [this] { setPosition(model_.selectPreviousCatalog()); });
    connect(next_, &QToolButton::clicked, this, [this] { setPosition(model_.selectNextCatalog()); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        position_ = double(value) / sliderSteps;
        model_.selectCatalogAtPosition(position_);
    });
    const auto count = [this] {
        maximum_->setText(QString::asprintf("%lld", (long long)model_.catalogs().size()));
        updateButtons();
    };
    connect(&model_, &CatalogViewModel::catalogsChanged, this, count);
    connect(&model_, &CatalogViewModel::selectedCatalogChanged, this, [this] { updateButtons(); });
    count();
}

void CatalogSelectionView::updateButtons() {
    previous_->setEnabled(!model_.isFirstCatalogSelected());
    next_->setEnabled(!model_.isLastCatalogSelected());
}

void CatalogSelectionView::setPosition(double position) {
    const bool moved = position != position_;
    position_ = position;
    {
        const QSignalBlocker blocker(slider_);
        slider_->setValue(int(std::lround(position * sliderSteps)));
    }
    if (moved) model_.selectCatalogAtPosition(position_);
}

} // namespace Corvale
