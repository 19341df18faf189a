#include "NumericalMethods/Synchronized.hpp"

#include <string>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include "NumericalMethods/Locked.hpp"
#include "NumericalMethods/SyncedProperty.hpp"

using namespace NumericalMethods;

// The library's guarded cells are the system's one Synchronized (whose
// atomic modify, copies out of withLock and shared reads are tested in
// Support); the fit parameters use them through these names.
TEST(Synchronized, TheLibrarysNamesAreTheSystemsOneType) {
    static_assert(std::is_same_v<Synchronized<int>, Support::Synchronized<int>>);
    static_assert(std::is_same_v<SyncedProperty<int>, Support::Synchronized<int>>);
    static_assert(std::is_same_v<Locked<int>, Support::Synchronized<int>>);

    Synchronized<std::string> a(std::string("x"));
    std::thread writer([&] { a.setWrappedValue("written elsewhere"); });
    writer.join();
    EXPECT_EQ(a.wrappedValue(), "written elsewhere");
    SyncedProperty<int> p(41);
    p.modify([](int& v) { v += 1; });
    EXPECT_EQ(p.wrappedValue(), 42);
}
