#pragma once
// The Instruments page of the settings window: a segmented choice of TAVO,
// RUMA, QOR and HEK (TAVO first) and, below it, the chosen instrument's tab,
// made afresh from the stored configurations on every choice.

#include <QWidget>

#include <array>

#include "Shardmill/base/InstrumentType.hpp"

class QButtonGroup;
class QVBoxLayout;

namespace Corvale {

class PreferenceManager;
class SettingsInstrumentTabView;
class SettingsViewModel;

class SettingsInstrumentsView : public QWidget {
    Q_OBJECT
  public:
    // The segments in order: their labels and instruments.
    static const std::array<Shardmill::InstrumentType, 4>& tabs();

    SettingsInstrumentsView(SettingsViewModel& model, PreferenceManager* preferences = nullptr,
                            QWidget* parent = nullptr);

    QButtonGroup* picker() const { return picker_; }
    Shardmill::InstrumentType selectedTab() const { return selected_; }
    void setSelectedTab(Shardmill::InstrumentType instrument);
    SettingsInstrumentTabView* tabView() const { return tab_; }

  private:
    SettingsViewModel& model_;
    PreferenceManager* preferences_;
    QButtonGroup* picker_;
    QVBoxLayout* column_;
    SettingsInstrumentTabView* tab_ = nullptr;
    Shardmill::InstrumentType selected_ = Shardmill::InstrumentType::tavo;
};

} // namespace Corvale
