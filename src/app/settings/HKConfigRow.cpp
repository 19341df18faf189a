/*
 * Replaces the configuration and its copied colour and label before sending, so a subscriber
 * called by the send reads the new values.
 */
#include "app/settings/HKConfigRow.hpp"

namespace Corvale {

HKConfigRow::HKConfigRow(HKChannelConfig config)
    : key_(config.key), config_(config), color_(config.color), label_(config.label) {}

void HKConfigRow::update(const HKChannelConfig& config) {
    config_ = config;
    color_ = config.color;
    label_ = config.label;
    changed_.send(std::monostate{});
}

} // namespace Corvale
