/*
 * Puts a row of exclusive buttons, one per instrument, above the tab of the selected one. Only one
 * tab widget exists at a time: switching deletes it and builds another from the settings model, so
 * whatever the old widget held itself is gone. Clicks and calls from code both go through
 * setSelectedTab().
 */
#include "app/ui/settings/SettingsInstrumentsView.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/SettingsViewModel.hpp"
#include "app/ui/settings/SettingsInstrumentTabView.hpp"

namespace Corvale {

using Shardmill::InstrumentType;

// The position in this array is also the button's id in the group, so the order can change in this
// one place.
const std::array<InstrumentType, 4>& SettingsInstrumentsView::tabs() {
    static const std::array<InstrumentType, 4> order{InstrumentType::tavo, InstrumentType::ruma, InstrumentType::qor,
                                                     InstrumentType::hek};
    return order;
}

SettingsInstrumentsView::SettingsInstrumentsView(SettingsViewModel& model, PreferenceManager* preferences,
                                                 QWidget* parent)
    : QWidget(parent), model_(model), preferences_(preferences) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 10, 0, 0);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addStretch(1);
    picker_ = new QButtonGroup(this);
    picker_->setExclusive(true);
    for (size_t i = 0; i < tabs().size(); ++i) {
        auto* segment = new QPushButton(QString::fromUtf8(Shardmill::description(tabs()[i]).data()));
        segment->setCheckable(true);
        segment->setChecked(i == 0);
        picker_->addButton(segment, int(i));
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    column_->addLayout(segments);
    connect(picker_, &QButtonGroup::idClicked, this, [this](int id) { setSelectedTab(tabs()[size_t(id)]); });
    // Differs from the first tab on purpose: otherwise the call below could take that tab as
    // already selected and return early.
    selected_ = InstrumentType::unknown;
    setSelectedTab(InstrumentType::tavo);
}

void SettingsInstrumentsView::setSelectedTab(InstrumentType instrument) {
    if (instrument == selected_ && tab_) return;
    selected_ = instrument;
    // Needed for calls from code, as a click has already checked its button. setChecked() does not
    // raise idClicked, so this does not call back into the method.
    for (size_t i = 0; i < tabs().size(); ++i)
        if (tabs()[i] == instrument) picker_->button(int(i))->setChecked(true);
    // Deleting the tab also takes it out of the layout and closes its edit dialog, which is its
    // child.
    delete tab_;
    SettingsViewModel* model = &model_;
    tab_ = new SettingsInstrumentTabView(
        instrument,
        {[model, instrument] { return model->hkChannelConfigs(instrument); },
         [model, instrument](const HKChannelConfigs& configs) { model->setHKChannelConfigs(instrument, configs); }},
        preferences_);
    column_->addWidget(tab_, 1);
}

} // namespace Corvale
