/*
 * Draws a packet type at random from a fixed list, with one generator per thread so that
 * concurrent callers share no generator state.
 */
#include "Shardmill/qor/QORPacketType.hpp"

#include <random>

namespace Shardmill {

QORPacketType QORPacketTypes::random() {
    static constexpr std::array<QORPacketType, 3> choices{QORPacketType::hk, QORPacketType::hrd, QORPacketType::mro};
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
    return choices[pick(generator)];
}

} // namespace Shardmill
