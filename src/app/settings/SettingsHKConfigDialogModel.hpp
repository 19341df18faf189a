#pragma once
// The fields of the housekeeping channel configuration dialog: the channel
// key (shown), the edited label and line colour, and the plot range carried
// through unchanged. Setting the label or the colour marks the configuration
// changed (also when the value is set back to what it was); loading clears
// the mark. GUI thread.

#include <string>

#include "app/settings/HKChannelConfig.hpp"

namespace Corvale {

class SettingsHKConfigDialogModel {
  public:
    const std::string& key() const { return key_; }
    const std::string& label() const { return label_; }
    void setLabel(std::string label);
    const CodableRGBAColor& color() const { return color_; }
    void setColor(const CodableRGBAColor& color);
    const DataPlot::PlotRange& range() const { return range_; }
    bool configDidChange() const { return configDidChange_; }

    void load(const HKChannelConfig& config);
    // The loaded key and range with the edited label and colour.
    HKChannelConfig config() const;

  private:
    std::string key_;
    std::string label_;
    CodableRGBAColor color_ = HKChannelConfig::defaultColor();
    DataPlot::PlotRange range_{0, 0};
    bool configDidChange_ = false;
};

} // namespace Corvale
