#pragma once
// What the packet record tests share: the CCSDS packet of the telemetry
// writer's bytes and the error a call throws.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/framing/CCSDS.hpp"

// The CCSDS packet the bytes hold; throws when they hold none.
inline Shardmill::CCSDS ccsdsOf(const std::vector<uint8_t>& bytes) {
    auto packet = Shardmill::CCSDS::fromBytes(bytes);
    if (!packet) throw std::runtime_error("writer made no CCSDS packet");
    return *packet;
}

// The error of type `Error` that `call` throws; the test fails when it throws none.
template <typename Error = Shardmill::ShardmillError, typename Call>
Error errorOf(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    throw std::runtime_error("no error thrown");
}
