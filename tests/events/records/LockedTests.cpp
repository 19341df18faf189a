/*
 * Checks Lock, whose copies share one state, and Locked, a box that guards a value with such
 * locking. The threaded tests line up their threads with atomic flags before touching the box, so
 * that the accesses really compete, and join them before reading results. The rest covers a body
 * that throws, a reader kept waiting, and access to single members.
 */
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "events/records/Lock.hpp"
#include "events/records/Locked.hpp"

namespace {

using Events::Lock;
using Events::Locked;

// Enough rounds for the threads to overlap and for lost updates to show; twice this number still
// fits in an int.
constexpr int increments = 1'000'000;

// Two threads adding 1 `increments` times each through `add`.
template <typename Add> void addFromTwoThreads(Add add) {
    // A starting gate: neither thread adds until both have arrived, or the first could finish
    // before the second begins.
    std::atomic<int> ready{0};
    auto work = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < increments; ++i)
            add();
    };
    std::thread a(work), b(work);
    // Both threads use ready and add by reference, so they must end before this function returns.
    a.join();
    b.join();
}

TEST(Lock, CopiesShareOneWord) {
    Lock lock;
    EXPECT_FALSE(lock.isHeld());
    Lock copy = lock;
    // Taken through the copy and released through the original, which works because both refer to
    // the same state.
    copy.acquire();
    EXPECT_TRUE(lock.isHeld());
    // A second attempt fails at once, even on the thread that holds the lock.
    EXPECT_FALSE(lock.try_lock());
    lock.release();
    EXPECT_FALSE(copy.isHeld());
    EXPECT_TRUE(copy.try_lock());
    copy.release();
}

TEST(Locked, NewBoxReadsItsInitialValue) {
    Locked<int> box{41};
    EXPECT_EQ(box.read(), 41);
    box.write(42);
    EXPECT_EQ(box.wrappedValue(), 42);
}

TEST(Locked, ConcurrentIncrementsAreNotLost) {
    Locked<int64_t> throughWithLock{0};
    // Reading and writing happen under one hold of the lock. A separate read() followed by write()
    // could lose increments made in between.
    addFromTwoThreads([&] { throughWithLock.withLock([](int64_t& n) { ++n; }); });
    EXPECT_EQ(throughWithLock.read(), 2 * increments);

    // A change in place through the box is one locked step as well.
    Locked<int64_t> throughModify{0};
    addFromTwoThreads([&] { throughModify.modify([](int64_t& n) { n += 1; }); });
    EXPECT_EQ(throughModify.read(), 2 * increments);
}

TEST(Locked, ThrowingBodyReleasesTheLockAndKeepsItsChange) {
    Locked<int> box{1};
    // A throw does not roll back: the 5 written before it stays in the box.
    EXPECT_THROW(box.withLock([](int& n) {
        n = 5;
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    int seen = 0;
    std::thread other([&] { seen = box.read(); }); // would spin for ever on a held lock
    other.join();
    EXPECT_EQ(seen, 5);

    EXPECT_THROW(box.modify([](int& n) {
        n = 6;
        throw std::runtime_error("part-way");
    }),
                 std::runtime_error);
    EXPECT_EQ(box.read(), 6);
}

TEST(Locked, ReaderWaitsForTheHolderAndSeesItsLastWrite) {
    Locked<int> box{0};
    std::atomic<bool> holding{false}, readerStarted{false}, readerDone{false}, release{false};
    std::thread holder([&] {
        box.withLock([&](int& n) {
            holding = true;
            while (!release)
                std::this_thread::yield();
            n = 42;
        });
    });
    // The reader may start once the lock is held; otherwise it could get in first and see 0.
    while (!holding)
        std::this_thread::yield();
    int seen = 0;
    std::thread reader([&] {
        readerStarted = true;
        seen = box.read();
        readerDone = true;
    });
    // The flag is raised before read(), so this wait ends even though the reader is blocked.
    while (!readerStarted)
        std::this_thread::yield();
    EXPECT_FALSE(readerDone.load()); // the holder has not released yet
    release = true;
    holder.join();
    reader.join();
    EXPECT_EQ(seen, 42);
}

struct Fields {
    int number = 0;
    double level = 0;
};

TEST(Locked, MembersAreReadAndWrittenThroughTheBox) {
    Locked<Fields> box{Fields{3, 1.5}};
    EXPECT_EQ(Events::member(box, &Fields::number), 3);
    Events::setMember(box, &Fields::level, 2.5);
    EXPECT_EQ(box.read().level, 2.5);

    // Through a shared reference: the referenced object changes.
    auto shared = std::make_shared<Fields>();
    // The box holds a copy of the pointer, so both lead to the same Fields object.
    Locked<std::shared_ptr<Fields>> reference{shared};
    Events::setMember(reference, &Fields::number, 9);
    EXPECT_EQ(shared->number, 9);
    EXPECT_EQ(Events::member(reference, &Fields::number), 9);
}

} // namespace
