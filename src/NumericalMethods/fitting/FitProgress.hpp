#pragma once
// The progress object of the library's long operations (fits, edge searches):
// the system's progress type, so that callers can add it as a child of their
// own, constructible on its own with an indeterminate total.

#include <cstdint>

#include "Support/core/concurrency/Progress.hpp"

namespace NumericalMethods {

class FitProgress : public Support::Progress {
public:
    explicit FitProgress(int64_t totalUnitCount = -1) : Support::Progress(totalUnitCount) {}
};

} // namespace NumericalMethods
