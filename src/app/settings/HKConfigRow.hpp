#pragma once
// One row of an instrument tab of the settings window: a housekeeping
// channel's configuration with the label and line colour the row shows.
// `changed` is sent after each update so that the row is drawn again.

#include <memory>
#include <string>
#include <variant>

#include "Support/core/concurrency/Subject.hpp"
#include "app/settings/HKChannelConfig.hpp"

namespace Corvale {

class HKConfigRow {
  public:
    explicit HKConfigRow(HKChannelConfig config);

    // The configuration's key when the row was made; fixed.
    const std::string& key() const { return key_; }
    const HKChannelConfig& config() const { return config_; }
    const CodableRGBAColor& color() const { return color_; }
    const std::string& label() const { return label_; }

    void update(const HKChannelConfig& config);
    Support::Subject<std::monostate>& changed() { return changed_; }

  private:
    std::string key_;
    HKChannelConfig config_;
    CodableRGBAColor color_;
    std::string label_;
    Support::Subject<std::monostate> changed_;
};

} // namespace Corvale
