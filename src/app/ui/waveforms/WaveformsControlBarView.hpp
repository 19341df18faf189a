#pragma once
// The bar under the Event Waveforms plot: the dark-mode switch at its leading
// edge ("Toggles between bright and dark mode") and the side-bar switch at
// its trailing edge ("Shows or hides the side bar."). The buttons change the
// model only; the model rebuilds the plot and the view shows the side bar.

#include <QWidget>

class QToolButton;

namespace Corvale {

class WaveformsViewModel;

class WaveformsControlBarView : public QWidget {
  public:
    explicit WaveformsControlBarView(WaveformsViewModel& model, QWidget* parent = nullptr);

    QToolButton* darkModeButton() const { return darkMode_; }
    QToolButton* sidebarButton() const { return sidebar_; }

  private:
    void update();

    WaveformsViewModel& model_;
    QToolButton* darkMode_;
    QToolButton* sidebar_;
};

} // namespace Corvale
