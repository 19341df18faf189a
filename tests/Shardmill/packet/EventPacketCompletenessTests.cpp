/*
 * Pins the rule that decides whether the fragments at hand make up a whole event. Fragments that
 * announce a count are judged by number, others by adding up their data lengths against the length
 * announced at position 0. In both cases the fragments must belong to one event. The helpers build
 * fragments for each of the two ways and pass them on as pointers.
 */
#include "Shardmill/packet/EventPacket+Completeness.hpp"

#include <gtest/gtest.h>

using namespace Shardmill;

namespace {

// A fragment with just the answers the completeness rule reads.
struct Fragment : EventPacket {
    int64_t number = 1;
    std::optional<int64_t> fragments;
    bool fragmented = false;
    int64_t offset = 0;
    int64_t length = 0;
    // Left empty by default, like the fragment count; which of the two is set selects the way of
    // judging.
    std::optional<int64_t> eventLength;

    InstrumentType instrumentType() const override { return InstrumentType::tavo; }
    int64_t eventNumber() const override { return number; }
    std::optional<int64_t> expectedEventDataLength() const override { return eventLength; }
    std::span<const uint8_t> eventData() const override { return {}; }
    int64_t dataLength() const override { return length; }
    EventKey eventKey() const override { return {uint16_t(number), 0}; }
    std::optional<int64_t> expectedFragmentCount() const override { return fragments; }
    int64_t dataTypeValue() const override { return 0; }
    bool isFragmented() const override { return fragmented; }
    int64_t fragmentOffset() const override { return offset; }
};

// The pointers refer to elements of the argument, which outlives the call that reads them.
bool complete(const std::vector<Fragment>& fragments) {
    std::vector<const EventPacket*> pointers;
    for (const auto& f : fragments) pointers.push_back(&f);
    return isCompleteEvent(pointers);
}

Fragment counted(int64_t count, bool fragmented = false, int64_t number = 1) {
    Fragment f;
    f.fragments = count;
    f.fragmented = fragmented;
    f.number = number;
    return f;
}

Fragment early(int64_t offset, int64_t length, std::optional<int64_t> eventLength = {}, int64_t number = 1) {
    Fragment f;
    f.offset = offset;
    f.length = length;
    f.eventLength = eventLength;
    f.number = number;
    return f;
}

} // namespace

TEST(EventPacketCompleteness, CountedFragments) {
    EXPECT_FALSE(complete({}));
    // Three kinds announced, one of them split in two.
    EXPECT_TRUE(complete({counted(3), counted(3, true), counted(3), counted(3)}));
    // Only packets without the fragmented flag count towards the announced number: 4 - 2 = 2,
    // short of 3. In the case above, 4 - 1 = 3 fits.
    EXPECT_FALSE(complete({counted(3), counted(3, true), counted(3, true), counted(3)}));
    EXPECT_FALSE(complete({counted(3), counted(3)}));
    // Three packets, but one is from event 2.
    EXPECT_FALSE(complete({counted(3), counted(3), counted(3, false, 2)}));
    EXPECT_TRUE(complete({counted(3), counted(3), counted(3)}));
}

TEST(EventPacketCompleteness, FirstGenerationsAddUpTheirBytes) {
    // A header telling 4 × packetLength − 256 + 260 bytes.
    EXPECT_TRUE(complete({early(1, 600), early(0, 1000, 1600)}));
    EXPECT_FALSE(complete({early(1, 604), early(0, 1000, 1600)}));  // more than announced
    EXPECT_FALSE(complete({early(1, 500), early(0, 1000, 1600)}));
    EXPECT_FALSE(complete({early(1, 600), early(2, 1000, 1600)}));  // no fragment at position 0
    EXPECT_FALSE(complete({early(0, 1600)}));                       // position 0 without header
    // The lengths add up again, but the event numbers differ.
    EXPECT_FALSE(complete({early(0, 1000, 1600), early(1, 600, {}, 2)}));
}
