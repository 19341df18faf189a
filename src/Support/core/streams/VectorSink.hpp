#pragma once
// A byte sink that appends to a byte vector (which it does not own) and can
// overwrite what it took.

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "Support/core/streams/ByteSink.hpp"

namespace Support {

class VectorSink : public ByteSink {
  public:
    explicit VectorSink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void write(std::span<const uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void overwrite(uint64_t position, std::span<const uint8_t> bytes) override {
        if (position > bytes_.size() || bytes.size() > bytes_.size() - position)
            throw std::logic_error("overwriting bytes not yet written");
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(position));
    }

  private:
    std::vector<uint8_t>& bytes_;
};

} // namespace Support
