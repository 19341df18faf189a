#pragma once
// The JSON decoder of the remote database's record lists (the data sets):
// dates are numbers of milliseconds since 1970-01-01T00:00:00Z. One is made
// for each decoding.

#include "Support/core/coding/JSONDecoder.hpp"

namespace Corvale {

class HaldenDBDecoder : public Support::JSONDecoder {
  public:
    HaldenDBDecoder() { dateDecodingStrategy = Support::DateCodingStrategy::millisecondsSince1970; }
};

} // namespace Corvale
