/*
 * Runs packets through the event stage and delivers the contents in three ways: into eventSubject,
 * as a returned vector, or through a future. Packets come either as a finished list or live from a
 * publisher, which reaches the stage through a relay. In the live case receivers are attached from
 * the far end backwards, so that the source is connected last. The members disposeBag,
 * subscription and collector_ hold the running subscriptions.
 */
#include "Shardmill/extraction/EventExtractor.hpp"

#include <memory>

#include "Shardmill/extraction/EventStreamExtractor.hpp"
#include "Shardmill/extraction/ExtractionFailure.hpp"

namespace Shardmill {

namespace {

// The contents, then the end, of an event stream into a subject.
Support::Subscriber<InstrumentEventContentPointer>
into(const std::shared_ptr<Support::Subject<InstrumentEventContentPointer>>& subject) {
    // Both closures share ownership of the subject, so it outlives the call. A failure is turned
    // into a ShardmillError before it is passed on.
    return Support::Subscriber<InstrumentEventContentPointer>{
        [subject](const InstrumentEventContentPointer& content) { subject->send(content); },
        [subject](const Support::Completion& completion) {
            if (completion.isFailure())
                subject->send(Support::Completion::failure(ShardmillError::from(completion.error())));
            else
                subject->send(completion);
        },
    };
}

} // namespace

void EventExtractor::extract(const std::vector<PacketPointer>& packets) {
    const EventStreamExtractor stage;
    DisposeBag bag;
    // The new subscription is collected in a local bag and replaces the extractor's previous one
    // only after it has been set up.
    bag.insert(stage.eventStream(packets, false)(into(eventSubject)));
    disposeBag = std::move(bag);
}

std::vector<InstrumentEventContentPointer> EventExtractor::extractEvents(const std::vector<PacketPointer>& packets) {
    const EventStreamExtractor stage;
    std::vector<InstrumentEventContentPointer> contents;
    std::exception_ptr failure;
    DisposeBag bag;
    // The callbacks write to local variables by reference, and the outcome is read straight after
    // subscribing. This requires the stream over a list to finish within the subscribing call.
    bag.insert(stage.eventStream(packets, false)(Support::Subscriber<InstrumentEventContentPointer>{
        [&contents](const InstrumentEventContentPointer& content) { contents.push_back(content); },
        [&failure](const Support::Completion& completion) { failure = completion.error(); },
    }));
    disposeBag = std::move(bag);
    // Events decoded before the failure are not lost: they travel inside the exception.
    if (failure) {
        ExtractionResult partial;
        partial.events = std::move(contents);
        throw ExtractionFailure(ShardmillError::from(failure), std::move(partial));
    }
    return contents;
}

void EventExtractor::extract(Support::Subject<PacketPointer>& publisher) {
    // A relay (a subject) in front of the event stage: attached first, so that
    // no packet of the publisher is lost.
    auto relay = std::make_shared<Support::Subject<PacketPointer>>();
    // Subscribing to this publisher attaches the stage's two callbacks to the relay, so each
    // packet sent to the relay reaches the stage.
    Support::Publisher<PacketPointer> relayed = [relay](Support::Subscriber<PacketPointer> subscriber) {
        return relay->sink(std::move(subscriber.receiveValue), std::move(subscriber.receiveCompletion));
    };
    const EventStreamExtractor stage;
    DisposeBag bag;
    bag.insert(stage.eventStream(relayed, false)(into(eventSubject)));
    disposeBag = std::move(bag);

    // The callbacks below capture this copy instead of the extractor, so they keep the subject
    // alive themselves.
    const auto subject = eventSubject;
    subscription = publisher.sink(
        [relay](const PacketPointer& packet) { relay->send(packet); },
        [relay, subject](const Support::Completion& completion) {
            if (!completion.isFailure()) {
                relay->send(completion);
            } else {
                // The relay is not ended: no incomplete event is let out.
                subject->send(Support::Completion::failure(ShardmillError::from(completion.error())));
            }
        });
}

std::future<std::vector<InstrumentEventContentPointer>>
EventExtractor::extractAsync(Support::Subject<PacketPointer>& publisher) {
    // Promise and contents are shared by both callbacks and must outlive this function, which
    // returns before a live publisher has ended.
    struct Collection {
        std::promise<std::vector<InstrumentEventContentPointer>> promise;
        std::vector<InstrumentEventContentPointer> contents;
    };
    auto collection = std::make_shared<Collection>();
    auto future = collection->promise.get_future();
    // The collector listens to eventSubject, where extract sends its contents, and so must be
    // attached before extract is called below.
    collector_ = eventSubject->sink(
        [collection](const InstrumentEventContentPointer& content) { collection->contents.push_back(content); },
        [collection](const Support::Completion& completion) {
            if (!completion.isFailure()) {
                // A promise takes one result only; a second completion would make it throw
                // std::future_error.
                collection->promise.set_value(std::move(collection->contents));
            } else {
                // As in extractEvents, the contents gathered so far accompany the failure, here
                // through the future.
                ExtractionResult partial;
                partial.events = std::move(collection->contents);
                collection->promise.set_exception(std::make_exception_ptr(
                    ExtractionFailure(ShardmillError::from(completion.error()), partial)));
            }
        });
    extract(publisher);
    return future;
}

} // namespace Shardmill
