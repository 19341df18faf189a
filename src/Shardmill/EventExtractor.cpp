/*
 * Runs packets through the event stage and delivers the resulting event contents in one of three
 * ways: through `eventSubject`, as a returned vector or through a future. Packets come either as a
 * finished list or live from a publisher, which a relay connects to the stage. The subscriptions
 * are kept in members, so a new run replaces those of the run before. `eventSubject` accepts one
 * end only and ignores what is sent after it.
 */
#include "Shardmill/EventExtractor.hpp"

#include <memory>

#include "Shardmill/EventStreamExtractor.hpp"
#include "Shardmill/ExtractionFailure.hpp"

namespace Shardmill {

namespace {

// The contents, then the end, of an event stream into a subject.
Observer<InstrumentEventContentPointer> into(const PassthroughSubject<InstrumentEventContentPointer>& subject) {
    // The subject is captured by value; copies share one state, so the observer can still deliver
    // after the caller's reference is gone.
    return Observer<InstrumentEventContentPointer>{
        [subject](const InstrumentEventContentPointer& content) { subject.send(content); },
        [subject](std::exception_ptr error) { subject.send(Completion(ShardmillError::from(error))); },
        [subject] { subject.send(Completion()); },
    };
}

} // namespace

void EventExtractor::extract(const std::vector<PacketPointer>& packets) {
    const EventStreamExtractor stage;
    DisposeBag bag;
    bag.insert(stage.eventStream(packets, false)(into(eventSubject)));
    disposeBag = std::move(bag);
}

// Bypasses `eventSubject`. The result is read straight after subscribing, so this relies on the
// stage delivering everything during that call; the observers also refer to locals of this
// function.
std::vector<InstrumentEventContentPointer> EventExtractor::extractEvents(const std::vector<PacketPointer>& packets) {
    const EventStreamExtractor stage;
    std::vector<InstrumentEventContentPointer> contents;
    std::exception_ptr failure;
    DisposeBag bag;
    bag.insert(stage.eventStream(packets, false)(Observer<InstrumentEventContentPointer>{
        [&contents](const InstrumentEventContentPointer& content) { contents.push_back(content); },
        [&failure](std::exception_ptr error) { failure = error; },
        nullptr,
    }));
    disposeBag = std::move(bag);
    if (failure) {
        // The contents gathered before the failure travel with the exception.
        ExtractionResult partial;
        partial.events = std::move(contents);
        throw ExtractionFailure(ShardmillError::from(failure), std::move(partial));
    }
    return contents;
}

void EventExtractor::extract(PassthroughSubject<PacketPointer>& publisher) {
    // A relay in front of the event stage: attached first, so that no packet of
    // the publisher is lost.
    auto relay = std::make_shared<Observer<PacketPointer>>();
    Observable<PacketPointer> relayed = [relay](Observer<PacketPointer> observer) -> Disposal {
        *relay = std::move(observer);
        // Emptying the relay makes later packets fall through the checks on `next` and `completed`
        // below.
        return [relay] { *relay = {}; };
    };
    const EventStreamExtractor stage;
    DisposeBag bag;
    bag.insert(stage.eventStream(relayed, false)(into(eventSubject)));
    disposeBag = std::move(bag);

    const auto subject = eventSubject;
    subscription = publisher.sink(
        [relay, subject](const Completion& completion) {
            // An empty completion means `finished`; the stage is then told that its input is
            // complete.
            if (!completion) {
                if (relay->completed) relay->completed();
            } else {
                // The relay is not ended: no incomplete event is let out.
                subject.send(completion);
            }
        },
        [relay](const PacketPointer& packet) {
            if (relay->next) relay->next(packet);
        });
}

std::future<std::vector<InstrumentEventContentPointer>>
EventExtractor::extractAsync(PassthroughSubject<PacketPointer>& publisher) {
    struct Collection {
        std::promise<std::vector<InstrumentEventContentPointer>> promise;
        std::vector<InstrumentEventContentPointer> contents;
    };
    // Both callbacks share the collection, which keeps the promise alive after this function
    // returns.
    auto collection = std::make_shared<Collection>();
    auto future = collection->promise.get_future();
    // Must precede `extract`: a content sent while nobody is attached is lost.
    collector_ = eventSubject.sink(
        [collection](const Completion& completion) {
            if (!completion) {
                collection->promise.set_value(std::move(collection->contents));
            } else {
                ExtractionResult partial;
                partial.events = std::move(collection->contents);
                collection->promise.set_exception(std::make_exception_ptr(ExtractionFailure(*completion, partial)));
            }
        },
        [collection](const InstrumentEventContentPointer& content) { collection->contents.push_back(content); });
    extract(publisher);
    return future;
}

} // namespace Shardmill
