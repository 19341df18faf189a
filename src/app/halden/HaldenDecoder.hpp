#pragma once
// The JSON decoder of the remote database's query answers: dates are numbers
// of milliseconds since 1970-01-01T00:00:00Z; everything else as the plain
// decoder reads it. The query keeps one.

#include "Support/core/coding/JSONDecoder.hpp"

namespace Corvale {

class HaldenDecoder : public Support::JSONDecoder {
  public:
    HaldenDecoder() { dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970; }
};

} // namespace Corvale
