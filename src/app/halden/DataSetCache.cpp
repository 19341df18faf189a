/*
 * Loads the data-set list once and shares that load among concurrent callers. Under fetchMutex_,
 * fetchDataSets decides whether to return, wait for a running fetch or start one; the mutex is
 * free during the request. download takes the account and its token from the hub, sends the
 * request and converts the records. The answer is stored only if no reset has raised the
 * generation since the start.
 */
#include "app/halden/DataSetCache.hpp"

#include <variant>

#include "app/halden/AppHalden.hpp"
#include "app/halden/HaldenDBDecoder.hpp"
#include "app/halden/HaldenRequestBuilder+Account.hpp"
#include "remote-client/query/HTTPResponseStatus.hpp"
#include "remote-model/HaldenDataSetDTO.hpp"

namespace Corvale {

DataSetCache::DataSetCache(AppHalden& halden, const HaldenQuery::HaldenHTTPClient& urlSession)
    : urlSession(urlSession), halden_(halden) {}

void DataSetCache::fetchDataSets() {
    std::promise<void> outcome;
    uint64_t generation = 0;
    {
        std::unique_lock lock(fetchMutex_);
        if (!isEmpty()) return;
        if (fetch_) {
            // Another caller's request is on its way: its outcome is ours.
            const auto running = *fetch_;
            // Released before waiting, because the fetching thread needs this mutex to finish;
            // holding it here would block both for good.
            lock.unlock();
            running.get();
            return;
        }
        fetch_ = outcome.get_future().share();
        generation = generation_;
    }
    std::vector<std::shared_ptr<DataSets::DataSet>> dataSets;
    try {
        dataSets = download();
    } catch (...) {
        {
            std::lock_guard lock(fetchMutex_);
            // After a reset, fetch_ may already belong to a newer fetch, which must not be
            // cleared.
            if (generation == generation_) fetch_.reset();
        }
        // Published after fetch_ is cleared, so a waiter that retries at once starts a new request
        // instead of meeting this failure again.
        outcome.set_exception(std::current_exception());
        throw;
    }
    {
        std::lock_guard lock(fetchMutex_);
        // A fetch begun at generation 0 finds 1 after a reset and stores nothing; its waiters
        // still return without an error.
        if (generation == generation_) {
            cache_.modify([&](Table& table) {
                for (const auto& dataSet : dataSets)
                    table.insert_or_assign(dataSet->id.read(), Completed{dataSet});
            });
            // Cleared under the same lock as the store, so a new caller sees either the running
            // fetch or the filled cache.
            fetch_.reset();
        }
    }
    outcome.set_value();
}

std::vector<std::shared_ptr<DataSets::DataSet>> DataSetCache::download() const {
    const auto account = halden_.account();
    if (!account) return {};
    const auto token = halden_.accessToken(account);
    auto builder = requestBuilder(account);
    builder.token(token.token).queryItems(std::vector<HaldenQuery::URLQueryItem>{});
    const auto body = data(builder.request(HaldenQuery::QueryRoute::getDataSets));
    const auto records = HaldenDBDecoder().decode<std::vector<HaldenModels::HaldenDataSetDTO>>(
        std::span<const uint8_t>(body.data(), body.size()));
    std::vector<std::shared_ptr<DataSets::DataSet>> dataSets;
    dataSets.reserve(records.size());
    for (const auto& record : records)
        dataSets.push_back(DataSets::DataSet::fromDTO(record));
    return dataSets;
}

Support::Data DataSetCache::data(const HaldenQuery::HTTPRequest& request) const {
    auto checked = HaldenQuery::HTTPResponseStatus::check(urlSession.send(request));
    if (auto* error = std::get_if<HaldenQuery::HaldenQueryError>(&checked)) throw *error;
    return std::get<Support::Data>(std::move(checked));
}

std::shared_ptr<DataSets::DataSet> DataSetCache::dataSet(const Support::UUID& id) const {
    const auto entry = state(id);
    if (!entry) return nullptr;
    // An entry in another state than Completed gives null, just like an unknown identifier.
    const auto* completed = std::get_if<Completed>(&*entry);
    return completed ? completed->value : nullptr;
}

void DataSetCache::reset() {
    std::lock_guard lock(fetchMutex_);
    ++generation_;
    fetch_.reset();
    // Emptied while the mutex is held, so no finishing fetch can store in between. The class name
    // is needed, as a plain reset() would call this function again.
    RecordStateCache::reset();
}

} // namespace Corvale
