/*
 * Copies a channel's record into the dialog's fields, lets the setters edit two of them and builds
 * a new record on request.
 */
#include "app/settings/SettingsHKConfigDialogModel.hpp"

namespace Corvale {

void SettingsHKConfigDialogModel::setLabel(std::string label) {
    label_ = std::move(label);
    configDidChange_ = true;
}

void SettingsHKConfigDialogModel::setColor(const CodableRGBAColor& color) {
    color_ = color;
    configDidChange_ = true;
}

void SettingsHKConfigDialogModel::load(const HKChannelConfig& config) {
    key_ = config.key;
    label_ = config.label;
    color_ = config.color;
    range_ = config.range;
    configDidChange_ = false;
}

// The braces fill the record by position: key, label, colour, range.
HKChannelConfig SettingsHKConfigDialogModel::config() const { return {key_, label_, color_, range_}; }

} // namespace Corvale
