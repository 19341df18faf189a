#pragma once
// The spectrometer records of the remote research database, by instrument
// identifier; the remote-database hub keeps one (empty at start, emptied by
// its cache reset). Nothing fetches into it yet.

#include <memory>

#include "Instruments/spectrometer/Spectrometer.hpp"
#include "app/halden/RecordStateCache.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"

namespace Corvale {

class HaldenSpectrometerCache : public RecordStateCache<std::shared_ptr<Instruments::Spectrometer>> {
  public:
    explicit HaldenSpectrometerCache(
        const HaldenQuery::HaldenHTTPClient& urlSession = HaldenQuery::HaldenHTTPClient::shared())
        : urlSession(urlSession) {}

    // The client its downloads would go through.
    const HaldenQuery::HaldenHTTPClient& urlSession;
};

} // namespace Corvale
