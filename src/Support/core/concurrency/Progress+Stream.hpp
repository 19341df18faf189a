#pragma once
// A progress object's fraction completed as an asynchronous stream: the
// launching forms of the accelerator runs and the batch operations hand their
// callers such a stream while the work runs in its own task.

#include <functional>

#include "Support/core/concurrency/AsyncStream.hpp"
#include "Support/core/concurrency/Cancellable.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace Support {

// Feeds `continuation` with the fraction completed of `progress`: the current
// fraction at once, then the fraction after every change that alters it, on
// the thread that made the change. After yielding a fraction of exactly 1.0
// it calls `onFinished` (when given; outside any lock) and then finishes the
// stream; later changes are not yielded. Ending the observation (cancelling
// or destroying the returned Cancellable, or the progress going away)
// finishes the stream too, without calling `onFinished`. The observation does
// not keep the progress alive.
//
//   auto [fractions, continuation] = Support::AsyncStream<double>::makeStream();
//   auto observation = Support::observeFractionCompleted(*progress, continuation);
//   for (double fraction : fractions) ...   // ends after 1.0
Cancellable observeFractionCompleted(Progress& progress, AsyncStream<double>::Continuation continuation,
                                     std::function<void()> onFinished = {});

} // namespace Support
