#pragma once
// The command line of a benchmark program whose ratios compare medians: unless
// it says otherwise, every benchmark is repeated (five times by default) and
// the repetitions of all of them run interleaved in random order, so that a
// ratio compares medians measured side by side on a busy machine.
//
//   Bench::BenchArguments arguments(argc, argv);
//   benchmark::Initialize(&arguments.count, arguments.values.data());

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

class BenchArguments {
public:
    BenchArguments(int argc, char** argv, int repetitions = 5)
        : repetitions_("--benchmark_repetitions=" + std::to_string(repetitions)),
          interleaving_("--benchmark_enable_random_interleaving=true"), values(argv, argv + argc) {
        const auto given = [&](std::string_view flag) {
            return std::any_of(values.begin() + 1, values.end(),
                               [&](const char* value) { return std::string_view(value).starts_with(flag); });
        };
        if (!given("--benchmark_repetitions")) values.push_back(repetitions_.data());
        if (!given("--benchmark_enable_random_interleaving")) values.push_back(interleaving_.data());
        count = int(values.size());
    }
    BenchArguments(const BenchArguments&) = delete;
    BenchArguments& operator=(const BenchArguments&) = delete;

private:
    std::string repetitions_, interleaving_;

public:
    // What `benchmark::Initialize` takes (and may shorten).
    std::vector<char*> values;
    int count = 0;
};

} // namespace Bench
