/*
 * Tests how EventStreamExtractor groups packets into events, apart from decoding: the assembly is
 * replaced by one that records the count and the sequence counts it was handed. Small packets go
 * in through a publisher, run subscribes and gathers the events, and the order of the recorded
 * numbers shows when a group was closed. eventStream groups by aid and event number,
 * eventStreamFromRelay by event number alone with a limited memory of emitted numbers. The last
 * tests cover failures, the running counter and the default assembly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/extraction/EventStreamExtractor.hpp"
#include "Shardmill/framing/CCSDS.hpp"
#include "Shardmill/qor/QorHkPacket.hpp"
#include "Shardmill/qor/QorSciencePacket.hpp"
#include "Shardmill/ruma/RumaSciDataPacket.hpp"
#include "TelemetryWriter/QorPacketWriter.hpp"
#include "TelemetryWriter/RumaPacketWriter.hpp"

using namespace Shardmill;

namespace {

// A content that records what the stage handed to the assembly.
struct GatheredEvent final : InstrumentEventContent {
    // The position of the event as the stage counted it, starting at 1.
    int64_t count = 0;
    std::vector<int64_t> sequenceCounts;
    InstrumentType instrumentType() const override { return InstrumentType::ruma; }
    void encode(Support::Encoder&) const override {}
};

// A Ruma science fragment of event (aid, number) announcing `members` fragments.
PacketPointer fragment(uint32_t aid, uint16_t eventNumber, uint8_t members, uint16_t sequenceCount) {
    TelemetryWriter::RumaPacketSpec spec;
    spec.apid = 0x590;
    spec.sequenceCount = sequenceCount;
    TelemetryWriter::RumaMetadataSpec metadata;
    metadata.aid = aid;
    metadata.eventNumber = eventNumber;
    // Sets one bit for each announced fragment: three members give 0b111, or 7. The byte has room
    // for at most eight.
    metadata.dataContent = static_cast<uint8_t>((1u << members) - 1);
    const auto bytes = TelemetryWriter::rumaSciencePacket(spec, metadata, std::vector<uint8_t>(8, 0));
    return std::make_shared<RumaSciDataPacket>(*CCSDS::fromBytes(bytes));
}

// A packet that belongs to no event. Mixed into a stream it must neither join a group nor disturb
// one.
PacketPointer housekeeping(uint16_t sequenceCount) {
    TelemetryWriter::QorPacketSpec spec;
    spec.sequenceCount = sequenceCount;
    spec.data.assign(4, 0);
    return std::make_shared<QorHkPacket>(*CCSDS::fromBytes(TelemetryWriter::qorPacket(spec)));
}

// A finished run has either completed set or error filled, so a test can tell a regular end from a
// failure.
struct StageRun {
    std::vector<std::shared_ptr<const GatheredEvent>> events;
    std::optional<ShardmillError> error;
    bool completed = false;
};

EventStreamExtractor recordingStage(std::function<void(const std::vector<PacketPointer>&)> check = nullptr) {
    EventStreamExtractor stage;
    // The check is captured by value because the stage, and the assembly in it, outlive this call.
    stage.setAssembly([check](const std::vector<PacketPointer>& packets, int64_t count, const EventReportHandler&,
                              bool) -> InstrumentEventContentPointer {
        if (check) check(packets);
        auto event = std::make_shared<GatheredEvent>();
        event->count = count;
        for (const auto& packet : packets) event->sequenceCounts.push_back(packet->sequenceCount());
        return event;
    });
    return stage;
}

// The result is returned right after subscribing, so this works for publishers that deliver during
// the subscription itself, as those used here do. The callbacks write into result by reference,
// and the subscription is held until the return.
StageRun run(const Support::Publisher<InstrumentEventContentPointer>& events) {
    StageRun result;
    auto subscription = events(Support::Subscriber<InstrumentEventContentPointer>{
        [&](const InstrumentEventContentPointer& content) {
            // A content of another type would be stored as null and not dropped, so the number of
            // events stays right.
            result.events.push_back(std::dynamic_pointer_cast<const GatheredEvent>(content));
        },
        [&](const Support::Completion& completion) {
            if (completion.isFailure())
                result.error = ShardmillError::from(completion.error());
            else
                result.completed = true;
        },
    });
    return result;
}

} // namespace

TEST(EventStreamExtractor, EventsLeaveInTheOrderTheyComplete) {
    const auto stage = recordingStage();
    // Event A (aid 1, number 5) has three fragments, event B (aid 1, number 6) two;
    // B completes first. A late fragment of B and a repeated event B are dropped.
    const std::vector<PacketPointer> packets{
        fragment(1, 5, 3, 1), housekeeping(2), fragment(1, 6, 2, 3), fragment(1, 5, 3, 4),
        fragment(1, 6, 2, 5), fragment(1, 6, 2, 6), fragment(1, 5, 3, 7), fragment(1, 6, 2, 8),
    };
    const auto result = run(stage.eventStream(packets, false));
    EXPECT_TRUE(result.completed);
    ASSERT_EQ(result.events.size(), 2u);
    // B has both fragments at sequence count 5, while A waits for 7. The count follows completion,
    // so B gets 1 although A began first.
    EXPECT_EQ(result.events[0]->count, 1);
    EXPECT_EQ(result.events[0]->sequenceCounts, (std::vector<int64_t>{3, 5}));
    EXPECT_EQ(result.events[1]->count, 2);
    EXPECT_EQ(result.events[1]->sequenceCounts, (std::vector<int64_t>{1, 4, 7}));
}

TEST(EventStreamExtractor, IncompleteEventsLeaveAtTheEndOnly) {
    const auto stage = recordingStage();
    // Event (1, 1) announces three fragments and receives two, so it stays open until the source
    // ends. Event (2, 1) is complete with its single fragment.
    const std::vector<PacketPointer> packets{fragment(1, 1, 3, 1), fragment(2, 1, 1, 2), fragment(1, 1, 3, 3)};
    const auto result = run(stage.eventStream(packets, false));
    ASSERT_EQ(result.events.size(), 2u);
    EXPECT_EQ(result.events[0]->sequenceCounts, (std::vector<int64_t>{2})); // aid 2 is another event
    EXPECT_EQ(result.events[1]->sequenceCounts, (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(result.events[1]->count, 2);

    // A failing source lets no incomplete event out.
    Support::Publisher<PacketPointer> failing = [&](Support::Subscriber<PacketPointer> subscriber) {
        subscriber.send(packets[0]);
        subscriber.send(packets[1]);
        // At this point event (1, 1) is still open and event (2, 1) has already left. The failure
        // must pass on without flushing the open group, hence the single event below.
        subscriber.send(Support::Completion::failure(ShardmillError::wrongPacketCRC("Hardware")));
        return Support::Cancellable();
    };
    const auto failed = run(stage.eventStream(failing, false));
    ASSERT_EQ(failed.events.size(), 1u);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->errorCase(), ShardmillError::Case::wrongPacketCRC);
    EXPECT_FALSE(failed.completed);
}

TEST(EventStreamExtractor, NoEventPacketsNoEvents) {
    const auto result = run(recordingStage().eventStream({housekeeping(1), housekeeping(2)}, false));
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.events.empty());
}

TEST(EventStreamExtractor, RelayGroupsByEventNumberAlone) {
    const auto stage = recordingStage();
    const std::vector<PacketPointer> packets{fragment(1, 9, 2, 1), fragment(2, 9, 2, 2)};
    // The two fragments differ in aid, so each opens a group of its own that is still one short.
    // Both leave incomplete when the source completes.
    const auto byIdentifier = run(stage.eventStream(packets, false));
    EXPECT_EQ(byIdentifier.events.size(), 2u);
    const auto byNumber = run(stage.eventStreamFromRelay(Support::publisherOf(packets), false));
    ASSERT_EQ(byNumber.events.size(), 1u);
    EXPECT_EQ(byNumber.events[0]->sequenceCounts, (std::vector<int64_t>{1, 2}));
}

TEST(EventStreamExtractor, RelayTakesAnEventNumberAgainOnceItHasWrapped) {
    // Event numbers are 16-bit and wrap; the relay remembers the latest 4096
    // emitted numbers only, so a number used long ago starts a new event,
    // while a late fragment of a recent event is still dropped.
    const auto stage = recordingStage();
    std::vector<PacketPointer> packets;
    // 4097 events, one more than the relay remembers: emitting number 4096 pushes number 0 out of
    // its memory and leaves 1 to 4096.
    for (uint16_t number = 0; number <= 4096; ++number) packets.push_back(fragment(1, number, 1, number));
    packets.push_back(fragment(1, 4000, 1, 9000)); // recent: dropped
    packets.push_back(fragment(1, 0, 1, 9001));    // wrapped: a new event
    const auto result = run(stage.eventStreamFromRelay(Support::publisherOf(packets), false));
    // 4097 events from the loop and one for the returned number 0. The fragment of event 4000 adds
    // none, because that number is still remembered.
    ASSERT_EQ(result.events.size(), 4098u);
    EXPECT_EQ(result.events.back()->sequenceCounts, (std::vector<int64_t>{9001}));
    EXPECT_EQ(result.events.back()->count, 4098);
}

TEST(EventStreamExtractor, RelayLetsAStaleIncompleteEventOutWhenItsNumberComesBack) {
    // Event 7 loses its second fragment; long after, the number comes back
    // for a new event: the stale event leaves as it stands, and the new
    // event's two fragments make that event alone instead of completing the
    // stale one.
    const auto stage = recordingStage();
    std::vector<PacketPointer> packets{fragment(1, 7, 2, 1)};
    // The 4101 single-fragment events complete at once while event 7 stays open, which makes its
    // group old enough to be given up.
    for (uint16_t number = 1000; number <= 5100; ++number) packets.push_back(fragment(1, number, 1, number));
    packets.push_back(fragment(1, 7, 2, 9001));
    packets.push_back(fragment(1, 7, 2, 9002));
    const auto result = run(stage.eventStreamFromRelay(Support::publisherOf(packets), false));
    ASSERT_EQ(result.events.size(), 4103u);
    // The loop fills indexes 0 to 4100. The first returning fragment of number 7 pushes the stale
    // group out at 4101, before the new event completes at 4102.
    EXPECT_EQ(result.events[4101]->sequenceCounts, (std::vector<int64_t>{1}));
    EXPECT_EQ(result.events[4102]->sequenceCounts, (std::vector<int64_t>{9001, 9002}));
    // A group open for fewer later events than that still gathers its late fragment.
    const auto recent = run(stage.eventStreamFromRelay(
        Support::publisherOf(std::vector<PacketPointer>{fragment(1, 7, 2, 1), fragment(1, 8, 1, 2), fragment(1, 7, 2, 3)}),
        false));
    ASSERT_EQ(recent.events.size(), 2u);
    // Event 8 completes first and takes index 0. One later event is far too few to make group 7
    // stale, so its fragments 1 and 3 still join.
    EXPECT_EQ(recent.events[1]->sequenceCounts, (std::vector<int64_t>{1, 3}));
}

TEST(EventStreamExtractor, SubscriptionsOnSeveralThreadsShareOneCounter) {
    const auto stage = recordingStage();
    std::vector<PacketPointer> packets;
    for (uint16_t number = 0; number < 500; ++number) packets.push_back(fragment(1, number, 1, number));
    // One stream is subscribed to twice. Each subscription groups the packets for itself and
    // yields 500 events, while both draw their counts from the same counter.
    const auto events = stage.eventStream(packets, false);
    StageRun first, second;
    std::thread other([&] { first = run(events); });
    second = run(events);
    other.join();
    std::vector<int64_t> counts;
    for (const auto* result : {&first, &second})
        for (const auto& event : result->events) counts.push_back(event->count);
    // How the threads interleave is left open, so the counts are sorted first. They must then be
    // exactly 1 to 1000: a lost or doubled increment would leave a gap or a repeat.
    std::sort(counts.begin(), counts.end());
    ASSERT_EQ(counts.size(), 1000u);
    for (int64_t i = 0; i < 1000; ++i) EXPECT_EQ(counts[i], i + 1);
}

TEST(EventStreamExtractor, AnAssemblyFailureEndsTheStream) {
    EventStreamExtractor stage;
    int assembled = 0;
    stage.setAssembly([&](const std::vector<PacketPointer>&, int64_t count, const EventReportHandler&,
                          bool) -> InstrumentEventContentPointer {
        ++assembled;
        // The first event has already been delivered by now. The error ends the stream, so the
        // third event must not reach the assembly, which assembled == 2 confirms.
        if (count == 2) throw ShardmillError::missingEventHeader(InstrumentType::ruma);
        return std::make_shared<GatheredEvent>();
    });
    const auto result =
        run(stage.eventStream({fragment(1, 1, 1, 1), fragment(1, 2, 1, 2), fragment(1, 3, 1, 3)}, false));
    EXPECT_EQ(result.events.size(), 1u);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->errorCase(), ShardmillError::Case::missingEventHeader);
    EXPECT_EQ(assembled, 2);
    EXPECT_FALSE(result.completed);
}

TEST(EventStreamExtractor, CountsBelongToOneCall) {
    const auto stage = recordingStage();
    const auto events = stage.eventStream({fragment(1, 1, 1, 1)}, false);
    EXPECT_EQ(run(events).events[0]->count, 1);
    EXPECT_EQ(run(events).events[0]->count, 2); // a second subscription of the same stream goes on counting
    // A new call to eventStream starts again at 1, even on the same stage.
    EXPECT_EQ(run(stage.eventStream({fragment(1, 1, 1, 1)}, false)).events[0]->count, 1);
}

TEST(EventStreamExtractor, QorListsAreNotAssembled) {
    // The default assembly takes no Qor event and does not end the stream for one.
    TelemetryWriter::QorPacketSpec spec;
    spec.apid = 0x6C1;
    spec.data.assign(4, 0);
    const PacketPointer science = std::make_shared<QorSciencePacket>(*CCSDS::fromBytes(TelemetryWriter::qorPacket(spec)));
    // No assembly is set, so the default one runs. It passes over these packets and the stream
    // still completes.
    const auto result = run(EventStreamExtractor().eventStream({science, science}, false));
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.events.empty());
    // Called directly, an empty packet list is an error: there is no packet to tell which kind of
    // event to build.
    EXPECT_THROW(EventStreamExtractor::assemble({}, 1, nullptr, false), ShardmillError);
}
