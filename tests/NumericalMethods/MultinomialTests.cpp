/*
 * Checks multinomial coefficients computed exactly, from a growing table and by recursion, and the
 * asynchronous front end over the same calculation. Arbitrary-precision values are the reference;
 * the 64-bit routes must match them or report overflow. The table grows by tiers, a tier being the
 * sum of a partition's parts, so the tests read its tier and size to see how far a request made it
 * grow. The cached results and the partition index are reached through static calls and outlive a
 * single instance, so tests here can meet state left by earlier ones.
 */
#include "NumericalMethods/fitting/Multinomial.hpp"

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "Support/core/concurrency/Synchronized.hpp"
#include "NumericalMethods/fitting/MultinomialAsync.hpp"
#include "NumericalMethods/NumericsError.hpp"
#include "Reference.hpp"

using namespace NumericalMethods;
using namespace NumericalMethodsTests;
using Method = MultinomialMethod;

namespace {
constexpr uint64_t twentySevenChoose999 = 227873431500ull; // 27!/(9!)^3

// Runs the callable and hands back its error text. A call that does not throw yields "no error",
// so the caller's comparison fails with a readable value, and exceptions of other types pass
// through.
template <typename F>
std::string overflowMessage(F&& f) {
    try {
        f();
    } catch (const NumericsError& e) {
        EXPECT_EQ(e.errorCase(), NumericsError::Case::overflow);
        return e.message();
    }
    return "no error";
}
} // namespace

TEST(Multinomial, ExactValuesAgainstPythonIntegers) {
    Multinomial m;
    for (const auto& c : reference()["multinomial"]) {
        const auto partition = c["partition"].get<std::vector<int>>();
        const std::string expected = c["value"];
        EXPECT_EQ(Multinomial::exactCoefficient(partition).str(), expected);
        const boost::multiprecision::cpp_int exact(expected);
        // The 64-bit routes are compared only below a quarter of their range, about 4.6e18. Larger
        // coefficients are checked through the exact route alone.
        if (exact < boost::multiprecision::cpp_int(std::numeric_limits<uint64_t>::max()) / 4) {
            EXPECT_EQ(std::to_string(m.coefficient(partition, Method::recursive)), expected);
            EXPECT_EQ(std::to_string(m.coefficient(partition, Method::tabulated)), expected);
        }
    }
}

TEST(Multinomial, SmallPartitionsAndBinomials) {
    Multinomial m;
    for (auto method : {Method::tabulated, Method::recursive}) {
        EXPECT_EQ(m.coefficient({5}, method), 1u);
        EXPECT_EQ(m.coefficient({3, 2}, method), 10u);
        // 5! / (2! * 2! * 1!) = 120 / 4 = 30.
        EXPECT_EQ(m.coefficient({2, 2, 1}, method), 30u);
        EXPECT_EQ(m.coefficient({1, 1, 1, 1}, method), 24u);
    }
    EXPECT_EQ(m.tier(), 0); // closed forms only: the table was not touched
    for (auto method : {Method::tabulated, Method::recursive}) {
        // A zero part contributes 0! = 1, so both orders reduce to 8! / (5! * 3!) = 56. These
        // calls follow the tier check because that check covers only the calls before it.
        EXPECT_EQ(m.coefficient({5, 3, 0}, method), 56u);
        EXPECT_EQ(m.coefficient({0, 3, 5}, method), 56u);
    }
    EXPECT_EQ(Multinomial::binomial(5, 7), 0u);
    EXPECT_EQ(Multinomial::binomial(7, 0), 1u);
    EXPECT_EQ(Multinomial::binomial(7, 7), 1u);
    EXPECT_EQ(Multinomial::binomial(60, 30), 118264581564861424ull);
    // 70 choose 35 is about 1.12e20, beyond the 64-bit limit of about 1.84e19, while 60 choose 30
    // above still fits.
    EXPECT_EQ(overflowMessage([] { Multinomial::binomial(70, 35); }), "binomial overflow");
    EXPECT_FALSE(Support::fromRaw<MultinomialMethod>(2));
    EXPECT_EQ(Support::fromRaw<MultinomialMethod>(1), MultinomialMethod::recursive);
}

TEST(Multinomial, TableGrowthAndOverflow) {
    Multinomial m;
    EXPECT_EQ(m.coefficient({9, 9, 9}, Method::tabulated), twentySevenChoose999);
    // The tier equals the sum of the parts, 9 + 9 + 9.
    EXPECT_EQ(m.tier(), 27);
    EXPECT_EQ(m.coefficient({9, 9, 9}, Method::recursive), twentySevenChoose999);
    // p(0) + p(1) + … + p(27): every partition up to 27 once.
    EXPECT_EQ(m.tableSize(), 14742u);

    // 36! / (9!)^4 is about 2.15e19, just past the 64-bit limit, so both methods must refuse it,
    // each with its own message.
    EXPECT_EQ(overflowMessage([&] { m.coefficient({9, 9, 9, 9}, Method::tabulated); }), "overflowed for ([9, 9, 9, 9])");
    EXPECT_EQ(m.tier(), 36); // the completed tiers are kept after the failure
    EXPECT_EQ(overflowMessage([&] { m.coefficient({9, 9, 9, 9}, Method::recursive); }), "coefficientRecursive overflow");
    const double logValue = std::exp(std::lgamma(37.0) - 4 * std::lgamma(10.0));
    // Where the integer result overflows, multinomial falls back to this floating-point form:
    // lgamma(37) is ln 36! and lgamma(10) is ln 9!. Exact equality requires the same expression
    // there; a rearranged sum could differ in the last bits.
    EXPECT_EQ(m.multinomial({9, 9, 9, 9}, Method::tabulated), logValue);
    EXPECT_NEAR(logValue / 21452752266265320000.0, 1.0, 1e-12);

    try {
        m.coefficient({}, Method::recursive);
        FAIL();
    } catch (const NumericsError& e) {
        EXPECT_EQ(e.errorCase(), NumericsError::Case::invalidArgument);
        EXPECT_EQ(e.message(), "partition must have at least 1 element");
    }
    // An empty partition is an error for coefficient but counts as 1 for multinomial.
    EXPECT_EQ(m.multinomial({}, Method::tabulated), 1.0);
    EXPECT_THROW(m.coefficient({3, -1}, Method::recursive), NumericsError);
}

TEST(Multinomial, ResultCacheKeysThePartitionAsGiven) {
    // The cache is static, so results left by earlier tests could otherwise answer these calls.
    Multinomial::resetCache();
    Multinomial m;
    EXPECT_EQ(m.multinomial({2, 1}, Method::recursive), 3.0);
    EXPECT_EQ(m.multinomial({1, 2}, Method::recursive), 3.0);
    EXPECT_EQ(m.multinomial({2, 1}, Method::tabulated), 3.0);
}

TEST(MultinomialAsync, SameResultsAndOneTierGrowth) {
    MultinomialAsync m;
    auto first = m.coefficient({9, 9, 9}, MultinomialMethod::tabulated);
    // The second request is made before the first is awaited, so the two may overlap. The tier and
    // size below must still match a single growth to 27.
    auto second = m.coefficient({9, 9, 9}, MultinomialMethod::tabulated);
    EXPECT_EQ(first.get(), twentySevenChoose999);
    EXPECT_EQ(second.get(), twentySevenChoose999);
    EXPECT_EQ(m.tier(), 27);
    EXPECT_EQ(m.tableSize(), 14742u);
    EXPECT_EQ(m.coefficient({2, 2, 1}, MultinomialMethod::recursive).get(), 30u);
    auto failing = m.coefficient({}, MultinomialMethod::recursive);
    // The error travels in the future: the request itself returns normally and get rethrows.
    EXPECT_THROW(failing.get(), NumericsError);
    auto overflow = m.coefficient({9, 9, 9, 9}, MultinomialMethod::recursive);
    EXPECT_THROW(overflow.get(), NumericsError);
    EXPECT_EQ(m.multinomial({}, MultinomialMethod::recursive).get(), 1.0);
    EXPECT_EQ(m.multinomial({3, 2}, MultinomialMethod::tabulated).get(), 10.0);
}

TEST(MultinomialAsync, TwoInstancesGrowTheTriangleOnce) {
    MultinomialAsync a, b;
    auto fa = a.coefficient({10, 10, 9}, MultinomialMethod::tabulated);
    auto fb = b.coefficient({10, 10, 9}, MultinomialMethod::tabulated);
    EXPECT_EQ(fa.get(), fb.get());
    // get gives up the shared state, so each future can be read only once.
    EXPECT_EQ(fa.valid(), false);
    const auto& index = CacheIndex::sharedAsync();
    const std::size_t rows = index.tierOffsetEntries() - 1;
    // A triangle with rows numbered 0 to n holds (n + 1)(n + 2) / 2 entries, for example 465 at n
    // = 29. Growing it twice would leave more entries than its row count explains.
    EXPECT_EQ(index.triangleEntries(), (rows + 1) * (rows + 2) / 2);
}

TEST(Multinomial, LockedCounterTwoThreadsAddWithoutLoss) {
    Support::Synchronized<int> counter(0);
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) counter.withLock([](int& v) { v += 1; });
    };
    std::thread t1(work), t2(work);
    // Both joins must come before the read, and before the counter captured by reference goes out
    // of scope.
    t1.join();
    t2.join();
    EXPECT_EQ(counter.withLock([](int& v) { return v; }), 20000);
    EXPECT_THROW(counter.withLock([](int&) -> int { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(counter.withLock([](int& v) { return v; }), 20000); // released after the throw
}

TEST(CacheIndex, RanksWithinATier) {
    auto& index = CacheIndex::shared();
    const auto offset = index.tierOffset(3).value; // p(0) + p(1) + p(2) = 4
    EXPECT_EQ(offset, 4);
    // Parts are passed in ascending order, and the rank within the tier follows their
    // lexicographic order: 1+1+1, then 1+2, then 3.
    EXPECT_EQ(index.index(std::vector<int>{1, 1, 1}).value - offset, 0);
    EXPECT_EQ(index.index(std::vector<int>{1, 2}).value - offset, 1);
    EXPECT_EQ(index.index(std::vector<int>{3}).value - offset, 2);
}
