/*
 * Lets two buttons flip settings of the model and draws their faces from the model alone. A click
 * only calls a setter; the model's change signal then leads to update(), so a change made
 * elsewhere shows here as well.
 */
#include "app/ui/waveforms/WaveformsControlBarView.hpp"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include "app/ui/waveforms/WaveformsViewModel.hpp"

namespace Corvale {

namespace {

QToolButton* barButton(const QString& name, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    return button;
}

} // namespace

WaveformsControlBarView::WaveformsControlBarView(WaveformsViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("WaveformsControlBarView");
    darkMode_ = barButton("darkModeButton", "Toggles between bright and dark mode", this);
    sidebar_ = barButton("sidebarButton", "Shows or hides the side bar.", this);
    sidebar_->setCheckable(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 10);
    layout->addWidget(darkMode_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(sidebar_, 0, Qt::AlignRight | Qt::AlignVCenter);
    // The 10 pixel bottom margin leaves 26 for the 24 pixel buttons.
    setFixedHeight(26 + 10);
    connect(darkMode_, &QToolButton::clicked, this, [this] { model_.setDarkMode(!model_.darkMode()); });
    // The click has already toggled the checkable button by itself; update() sets it to the
    // model's value again.
    connect(sidebar_, &QToolButton::clicked, this, [this] { model_.setShowSidebar(!model_.showSidebar()); });
    connect(&model_, &WaveformsViewModel::darkModeChanged, this, [this] { update(); });
    connect(&model_, &WaveformsViewModel::showSidebarChanged, this, [this] { update(); });
    update();
}

// Hides QWidget::update(): a call in this class sets the button faces and does not schedule a
// repaint.
void WaveformsControlBarView::update() {
    // The sun switches to the bright plots, the moon to the dark ones.
    const bool dark = model_.darkMode();
    darkMode_->setProperty("symbol", dark ? "sun.max" : "moon.stars");
    darkMode_->setIcon(QIcon::fromTheme(dark ? "weather-clear" : "weather-clear-night"));
    darkMode_->setText(dark ? QString::fromUtf8("\u2600") : QString::fromUtf8("\u263E"));
    // An icon theme without the weather icon gives a null icon, and then the character stands in
    // for it.
    darkMode_->setToolButtonStyle(darkMode_->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    sidebar_->setChecked(model_.showSidebar());
    sidebar_->setText(QString::fromUtf8("\u25E8"));
}

} // namespace Corvale
