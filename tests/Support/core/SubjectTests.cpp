#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Support/core/concurrency/Subject.hpp"

using Support::Cancellable;
using Support::Completion;
using Support::CurrentValueSubject;
using Support::Subject;

TEST(Subject, MulticastsAndCompletesExactlyOnce) {
    Subject<int> subject;
    std::vector<int> first, second;
    int firstCompletions = 0, secondCompletions = 0;
    auto a = subject.sink([&](const int& v) { first.push_back(v); }, [&](const Completion&) { ++firstCompletions; });
    subject.send(1);
    auto b = subject.sink([&](const int& v) { second.push_back(v); },
                          [&](const Completion& c) {
                              ++secondCompletions;
                              EXPECT_TRUE(c.isFailure());
                          });
    subject.send(2);
    subject.send(Completion::failure(std::runtime_error("lost link")));
    subject.send(Completion::finished());
    subject.send(3);
    EXPECT_EQ(first, (std::vector<int>{1, 2}));
    EXPECT_EQ(second, (std::vector<int>{2}));
    EXPECT_EQ(firstCompletions, 1);
    EXPECT_EQ(secondCompletions, 1);
    // A late subscriber gets the completion at once, and only that.
    int late = 0;
    auto c = subject.sink([&](const int&) { ADD_FAILURE(); }, [&](const Completion& completion) {
        ++late;
        EXPECT_THROW(std::rethrow_exception(completion.error()), std::runtime_error);
    });
    EXPECT_EQ(late, 1);
}

TEST(Subject, SubscriptionEndsWithItsCancellable) {
    Subject<int> subject;
    int received = 0;
    {
        Cancellable subscription = subject.sink([&](const int&) { ++received; });
        subject.send(1);
        EXPECT_EQ(subject.subscriberCount(), 1u);
    }
    subject.send(2);
    EXPECT_EQ(received, 1);
    EXPECT_EQ(subject.subscriberCount(), 0u);

    // Cancelling from inside the callback, and moving a token over a live one.
    Cancellable self;
    self = subject.sink([&](const int&) {
        ++received;
        self.cancel();
    });
    subject.send(3);
    subject.send(4);
    EXPECT_EQ(received, 2);
    Cancellable moved = subject.sink([&](const int&) { ++received; });
    moved = subject.sink([&](const int&) { received += 10; });
    subject.send(5);
    EXPECT_EQ(received, 12);
    // A subscription may outlive its subject.
    auto orphan = std::make_unique<Subject<int>>();
    Cancellable outliving = orphan->sink([](const int&) {});
    orphan.reset();
    outliving.cancel();
}

TEST(Subject, ConcurrentSendersCancellersAndCompletion) {
    Subject<int> subject;
    std::atomic<int> received{0}, completions{0};
    std::vector<Cancellable> subscriptions;
    for (int i = 0; i < 8; ++i)
        subscriptions.push_back(subject.sink([&](const int&) { received.fetch_add(1); },
                                             [&](const Completion&) { completions.fetch_add(1); }));
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 500; ++i) subject.send(i);
            });
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto temporary = subject.sink([](const int&) {});
            }
        });
        threads.emplace_back([&] { subscriptions[7].cancel(); });
        for (int t = 0; t < 3; ++t) threads.emplace_back([&] { subject.send(Completion::finished()); });
    }
    // Seven subscribers stayed to the end and heard the completion once each;
    // the cancelled one may have heard it before its cancellation.
    EXPECT_GE(completions.load(), 7);
    EXPECT_LE(completions.load(), 8);
    EXPECT_LE(received.load(), 8 * 2000);
    const int before = received.load();
    subject.send(1);
    EXPECT_EQ(received.load(), before);
}

TEST(Subject, CompletionBeforeAnySubscriberIsKept) {
    // Nobody had subscribed yet: the completion still ends the subject, and a
    // subscriber that comes later hears it at once.
    for (const bool failed : {false, true}) {
        Subject<int> subject;
        EXPECT_FALSE(subject.isCompleted());
        subject.send(1);
        subject.send(failed ? Completion::failure(std::runtime_error("lost link")) : Completion::finished());
        EXPECT_TRUE(subject.isCompleted());
        int values = 0, completions = 0;
        bool failure = false;
        auto late = subject.sink([&](const int&) { ++values; }, [&](const Completion& c) {
            ++completions;
            failure = c.isFailure();
        });
        subject.send(2);
        EXPECT_EQ(values, 0);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(failure, failed);
        EXPECT_EQ(subject.subscriberCount(), 0u);
    }
}

TEST(Subject, ThreadsMeetingAFreshSubjectShareOneSubscriberList) {
    // Threads subscribe to, send on and complete subjects nobody used before,
    // all at once: every subscriber lands in the same list, so the values
    // sent after all subscriptions returned reach each of them.
    constexpr int rounds = 200, subscribers = 4;
    for (int round = 0; round < rounds; ++round) {
        Subject<int> subject;
        std::atomic<int> heard{0};
        std::vector<Cancellable> subscriptions(subscribers);
        {
            std::latch start(subscribers + 1);
            std::vector<std::jthread> threads;
            for (int t = 0; t < subscribers; ++t)
                threads.emplace_back([&, t] {
                    start.arrive_and_wait();
                    subscriptions[size_t(t)] = subject.sink([&](const int& v) {
                        if (v == -1) heard.fetch_add(1);
                    });
                });
            threads.emplace_back([&] {
                start.arrive_and_wait();
                subject.send(0);
                (void)subject.subscriberCount();
            });
        }
        ASSERT_EQ(subject.subscriberCount(), size_t(subscribers));
        subject.send(-1);
        EXPECT_EQ(heard.load(), subscribers);
        // A completion that races the first subscriptions of another fresh
        // subject reaches each of them once, or they arrive after it and hear
        // it at once.
        Subject<int> ending;
        std::atomic<int> ends{0};
        std::vector<Cancellable> waiting(subscribers);
        {
            std::latch start(subscribers + 1);
            std::vector<std::jthread> threads;
            for (int t = 0; t < subscribers; ++t)
                threads.emplace_back([&, t] {
                    start.arrive_and_wait();
                    waiting[size_t(t)] = ending.sink([](const int&) {}, [&](const Completion&) { ends.fetch_add(1); });
                });
            threads.emplace_back([&] {
                start.arrive_and_wait();
                ending.send(Completion::finished());
            });
        }
        EXPECT_EQ(ends.load(), subscribers);
    }
}

TEST(CurrentValueSubject, NewSubscribersStartFromTheCurrentValue) {
    CurrentValueSubject<std::string> state("idle");
    std::vector<std::string> seen;
    auto a = state.sink([&](const std::string& s) { seen.push_back("a:" + s); });
    state.send("running");
    auto b = state.sink([&](const std::string& s) { seen.push_back("b:" + s); });
    state.send(Completion::finished());
    state.send("ignored");
    EXPECT_EQ(state.value(), "running");
    EXPECT_EQ(seen, (std::vector<std::string>{"a:idle", "a:running", "b:running"}));
    bool completed = false;
    auto late = state.sink([&](const std::string&) { ADD_FAILURE(); }, [&](const Completion&) { completed = true; });
    EXPECT_TRUE(completed);
}

TEST(CurrentValueSubject, NoLockOfTheSubjectIsHeldDuringCallbacks) {
    // A callback that waits for another thread to subscribe and read: the
    // subject lets that thread through while the callback runs (a lock held
    // would keep both waiting for good).
    CurrentValueSubject<int> state(0);
    std::vector<int> late;
    bool joined = false;
    Support::Cancellable other;
    auto first = state.sink([&](const int& value) {
        if (value != 1) return;
        auto joining = std::async(std::launch::async, [&] {
            other = state.sink([&](const int& v) { late.push_back(v); });
            return state.value();
        });
        EXPECT_EQ(joining.get(), 1);
        joined = true;
    });
    state.send(1);
    EXPECT_TRUE(joined);
    state.send(2);
    EXPECT_EQ(late, (std::vector<int>{1, 2}));
}

TEST(CurrentValueSubject, ASubscriberJoiningDuringSendsSeesEachValueOnceInOrder) {
    // One thread sends 1 to 3000 while others subscribe: every subscriber's
    // values only grow (the current value on joining never arrives after a
    // newer sent one), and each ends with the last value.
    CurrentValueSubject<int> state(0);
    constexpr int last = 3000;
    struct Seen {
        std::vector<int> values;
        Support::Cancellable subscription;
    };
    std::vector<Seen> seen(4);
    {
        // The subscribers join once the sends are under way.
        std::latch sending(1);
        std::jthread sender([&] {
            for (int i = 1; i <= last; ++i) {
                state.send(i);
                if (i == 100) sending.count_down();
            }
        });
        std::vector<std::jthread> joiners;
        for (auto& one : seen)
            joiners.emplace_back([&state, &one, &sending] {
                sending.wait();
                one.subscription = state.sink([&one](const int& value) { one.values.push_back(value); });
            });
    }
    for (const auto& one : seen) {
        ASSERT_FALSE(one.values.empty());
        EXPECT_TRUE(std::is_sorted(one.values.begin(), one.values.end()));
        EXPECT_EQ(std::adjacent_find(one.values.begin(), one.values.end()), one.values.end());
        EXPECT_EQ(one.values.back(), last);
    }
    // Cancelled: nothing more arrives.
    seen[0].subscription.cancel();
    const auto before = seen[0].values.size();
    state.send(last + 1);
    EXPECT_EQ(seen[0].values.size(), before);
}

TEST(CurrentValueSubject, TheOwnersObserverFollowsEverySendBeforeTheSubscribers) {
    struct Owner {
        std::vector<std::string> heard;
        static void observe(void* owner, const std::string& value) {
            static_cast<Owner*>(owner)->heard.push_back("observer:" + value);
        }
    } owner;
    CurrentValueSubject<std::string> state("idle", &Owner::observe, &owner);
    EXPECT_TRUE(owner.heard.empty()) << "the initial value is not observed";
    auto subscription = state.sink([&](const std::string& s) { owner.heard.push_back("subscriber:" + s); });
    state.send("running");
    state.send("running");
    state.send(Completion::finished());
    state.send("ignored");
    EXPECT_EQ(owner.heard, (std::vector<std::string>{"subscriber:idle", "observer:running", "subscriber:running",
                                                     "observer:running", "subscriber:running"}));
}

TEST(CurrentValueSubject, TheObserverEndsInStepWithTheValueWhenThreadsRace) {
    // Four threads send at once; what the observer saw last is the value the
    // subject holds, as a state kept in step by the observer must be.
    struct Owner {
        int last = -1;
        static void observe(void* owner, const int& value) { static_cast<Owner*>(owner)->last = value; }
    } owner;
    CurrentValueSubject<int> state(0, &Owner::observe, &owner);
    {
        std::latch start(4);
        std::vector<std::jthread> senders;
        for (int t = 0; t < 4; ++t)
            senders.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int i = 0; i < 2000; ++i)
                    state.send(t * 10000 + i);
            });
    }
    EXPECT_EQ(owner.last, state.value());
}

TEST(Publisher, StartsForEachSubscriberAndEndsOnce) {
    const Support::Publisher<int> numbers = Support::publisherOf(std::vector{1, 2, 3});
    for (int round = 0; round < 2; ++round) {
        std::vector<int> values;
        int ends = 0;
        auto subscription = numbers({[&](const int& n) { values.push_back(n); },
                                     [&](const Completion& end) {
                                         EXPECT_FALSE(end.isFailure());
                                         ++ends;
                                     }});
        EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(ends, 1);
    }
    // A subject seen as a publisher: subscribing sinks.
    Support::Subject<int> subject;
    Support::Publisher<int> live = [&subject](Support::Subscriber<int> subscriber) {
        return subject.sink(std::move(subscriber.receiveValue), std::move(subscriber.receiveCompletion));
    };
    int received = 0;
    {
        auto subscription = live({[&](const int&) { ++received; }, nullptr});
        subject.send(1);
    }
    subject.send(2); // the dropped Cancellable ended the subscription
    EXPECT_EQ(received, 1);
}
