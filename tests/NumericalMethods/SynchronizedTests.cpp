#include "NumericalMethods/Synchronized.hpp"

#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "NumericalMethods/Locked.hpp"
#include "NumericalMethods/SyncedProperty.hpp"

using namespace NumericalMethods;

TEST(Synchronized, TheLibrarysNamesAreTheSystemsOneType) {
    static_assert(std::is_same_v<Synchronized<int>, Support::Synchronized<int>>);
    static_assert(std::is_same_v<SyncedProperty<int>, Support::Synchronized<int>>);
    static_assert(std::is_same_v<Locked<int>, Support::Synchronized<int>>);

    Synchronized<std::string> a(std::string("x"));
    std::thread writer([&] { a.setWrappedValue("written elsewhere"); });
    writer.join();
    EXPECT_EQ(a.wrappedValue(), "written elsewhere");

    // modify is one step: two threads adding through it lose nothing (it used
    // to read, then write back, and lost increments in between).
    SyncedProperty<int> p(0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 5000; ++i) p.modify([](int& v) { v += 1; });
            });
    }
    EXPECT_EQ(p.wrappedValue(), 10000);
    EXPECT_THROW(p.modify([](int& v) {
        v = 7;
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(p.wrappedValue(), 7);
}
