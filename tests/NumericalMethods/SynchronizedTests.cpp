#include "NumericalMethods/Synchronized.hpp"

#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "NumericalMethods/SyncedProperty.hpp"

using namespace NumericalMethods;

TEST(Synchronized, QueuesAndAccess) {
    Synchronized<std::string> a(std::string("x")), b(std::string("y"));
    EXPECT_EQ(a.syncQueue(), b.syncQueue());
    EXPECT_EQ(a.syncQueue()->label(), "NumericalMethods.synchronized.queue");
    SyncedProperty<int> p(1), q(2);
    EXPECT_NE(p.syncQueue(), q.syncQueue());
    EXPECT_EQ(p.syncQueue()->label(), "NumericsSyncQueue");
    EXPECT_EQ(q.syncQueue()->label(), "NumericsSyncQueue");

    std::thread writer([&] { a.setWrappedValue("written elsewhere"); });
    writer.join();
    EXPECT_EQ(a.wrappedValue(), "written elsewhere");

    p.modify([](int& v) { v += 41; });
    EXPECT_EQ(p.wrappedValue(), 42);
    // The write-back also happens when the modification ends by an error.
    EXPECT_THROW(p.modify([](int& v) {
        v = 7;
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(p.wrappedValue(), 7);

    Synchronized<int> counter(0);
    std::thread t1([&] {
        for (int i = 0; i < 1000; ++i) counter.setWrappedValue(counter.wrappedValue());
    });
    for (int i = 0; i < 1000; ++i) counter.wrappedValue();
    t1.join();
    EXPECT_EQ(counter.wrappedValue(), 0);
}
