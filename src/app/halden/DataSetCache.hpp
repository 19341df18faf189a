#pragma once
// The data-set records of the remote research database for the whole
// application, by identifier. `fetchDataSets` fills the empty cache with the
// whole data-set list of the hub's current account: one request, the answer
// decoded as a whole (dates in milliseconds since 1970) before anything is
// stored, a later record of an identifier replacing an earlier one. A fetch
// that fails or finds an empty list stores nothing, so the next call asks
// again; once filled, the cache answers without a request until `reset`.
//
// Callers that start a fetch while another one runs wait for that one and
// share its outcome (its error too): one request serves them all. A reset
// while a fetch runs (the account changed) keeps that fetch from storing its
// now stale answer. Thread-safe; `fetchDataSets` blocks its caller for the
// request.

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Support/core/coding/CodingValue.hpp"
#include "app/halden/RecordStateCache.hpp"
#include "datasets/DataSet.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"

namespace Corvale {

class AppHalden;

class DataSetCache : public RecordStateCache<std::shared_ptr<DataSets::DataSet>> {
  public:
    DataSetCache(AppHalden& halden, const HaldenQuery::HaldenHTTPClient& urlSession);

    // Without a current account it returns at once, storing nothing. Throws
    // the token's HaldenQueryError, the request builder's error, the
    // transport's URLError, the status check's HaldenQueryError or the
    // decoder's DecodingError.
    void fetchDataSets();
    // Sends one request and checks its HTTP status; the body of a success.
    Support::Data data(const HaldenQuery::HTTPRequest& request) const;
    // The data set filed under the identifier, if known.
    std::shared_ptr<DataSets::DataSet> dataSet(const Support::UUID& id) const;
    // Empties the cache; a fetch still running stores nothing.
    void reset();

    const HaldenQuery::HaldenHTTPClient& urlSession;

  private:
    std::vector<std::shared_ptr<DataSets::DataSet>> download() const;

    AppHalden& halden_;
    std::mutex fetchMutex_;
    std::optional<std::shared_future<void>> fetch_;
    uint64_t generation_ = 0;
};

} // namespace Corvale
