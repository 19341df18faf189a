#pragma once
// The failure of an extraction as the front ends throw it: the ShardmillError
// that ended the read or the event assembly, together with every packet and
// event content read before it, so that one bad packet does not lose an
// import. Catching ShardmillError catches it too.

#include <utility>

#include "Shardmill/base/ShardmillError.hpp"
#include "Shardmill/extraction/ExtractionResult.hpp"

namespace Shardmill {

class ExtractionFailure : public ShardmillError {
public:
    ExtractionFailure(const ShardmillError& error, ExtractionResult partial)
        : ShardmillError(error), partial_(std::move(partial)) {}

    // What was read before the failure.
    const ExtractionResult& partial() const noexcept { return partial_; }

private:
    ExtractionResult partial_;
};

} // namespace Shardmill
