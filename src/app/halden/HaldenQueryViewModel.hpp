#pragma once
// The query of the remote research database for the packet records of one
// instrument, and the new project made from them. The query window and
// `corvale remote query` use it. The choices (instrument, flight software,
// AID, time range) are the "haldenQuery…" settings; a query counts the
// matching records, then downloads them page by page in the order of their
// "orderedID" (each request asks for the records after the largest position
// received, 250 at a time, "per" sent with every page request), publishing
// the fraction received and one report message per step, and hands the
// records to the project factory.
//
//   HaldenQueryViewModel model(PreferenceManager::shared(), AppHalden::shared());
//   std::stop_source stop;
//   auto project = model.query(stop.get_token());   // none: nothing matched
//
// Threads: `query` blocks and runs on any thread (the window runs it on a
// worker, the command line on its own); the published values may be read
// from any thread, and `changes` is sent on the writing thread after each
// change. A stop ends the query with URLError cancelled, before the next
// request or during the running one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "PacketHandler/time/InstrumentDateFormatter.hpp"
#include "Shardmill/base/InstrumentType.hpp"
#include "Support/core/concurrency/Subject.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "remote-client/query/AccountData.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"
#include "remote-client/query/HaldenQueryFilter.hpp"
#include "remote-model/HaldenPacketDTO.hpp"

namespace Corvale {

class AppHalden;
class PreferenceManager;
class Project;

class HaldenQueryViewModel {
  public:
    enum class Status { settingUp, querying, error };

    // A page of this many records is full and followed by another request.
    static constexpr int64_t pageSize = 250;

    HaldenQueryViewModel(PreferenceManager& preferences, AppHalden& halden,
                         const HaldenQuery::HaldenHTTPClient& client = HaldenQuery::HaldenHTTPClient::shared());
    ~HaldenQueryViewModel();
    HaldenQueryViewModel(const HaldenQueryViewModel&) = delete;
    HaldenQueryViewModel& operator=(const HaldenQueryViewModel&) = delete;

    // ---- Published values ----
    Status status() const;
    void setStatus(Status status);
    // Whether an access token can be had for the current account.
    bool canQuery() const;
    // Received records divided by the announced number.
    double queryProgress() const;
    // The latest report message.
    std::string report() const;
    // Storing an alert raises `presentAlert`; clearing it leaves the flag.
    std::optional<CorvaleAlert> alert() const;
    void setAlert(std::optional<CorvaleAlert> alert);
    bool presentAlert() const;
    void setPresentAlert(bool present);
    // Sent after each change of a published value, on the changing thread.
    Support::Subject<std::monostate>& changes();

    // Asks the hub whether the current account can connect (blocks) and
    // publishes the answer. Done at creation only by the caller's choice.
    void updateCanQuery();
    // Calls `updateCanQuery` on a worker for the current account now and
    // after each change of "currentAccount" while the model lives.
    void observeSettings();

    // ---- The query's choices (the "haldenQuery…" settings) ----
    Shardmill::InstrumentType instrument() const;
    void setInstrument(Shardmill::InstrumentType instrument);
    // The flight-software name of the stored number for the stored instrument.
    std::string fsw() const;
    void setFsw(const std::string& name);
    bool selectAid() const;
    void setSelectAid(bool value);
    int64_t aid() const;
    void setAid(int64_t aid);
    bool selectTimeInterval() const;
    void setSelectTimeInterval(bool value);
    Support::Date startDate() const;
    void setStartDate(Support::Date date);
    Support::Date endDate() const;
    void setEndDate(Support::Date date);
    // "y-DDD/HH:mm:ss" in UTC: how the form shows and reads the two dates.
    const PacketHandler::InstrumentDateFormatter& dateFormatter() const { return dateFormatter_; }

    // ---- The query ----
    // Counts, downloads and makes the project (none when nothing matched).
    // Every failure is logged and thrown; the records are dropped then.
    std::shared_ptr<Project> query(std::stop_token stop = {});
    // The matching records in download order.
    std::vector<HaldenModels::HaldenPacketDTO> downloadPackets(std::stop_token stop);
    // The number the service announces; an answer that is no integer fails
    // with the decoder's error, whatever its status.
    int64_t numberOfMatches(std::stop_token stop);
    // One page after `position`, with the size of its body in bytes.
    std::pair<std::vector<HaldenModels::HaldenPacketDTO>, size_t> fetchPackets(int64_t position,
                                                                                std::stop_token stop);
    // The filter's constraints in order; `countOnly` leaves out the position.
    std::vector<HaldenQuery::HaldenQueryConstraint> constraints(int64_t position, bool countOnly) const;
    // "  Received N of M events (RATE)." as the report, and the fraction.
    void reportProgress(int64_t received, int64_t total, const std::string& rate);

  private:
    struct Published;
    // The current account and its token, taken once for all requests of a query.
    struct Access {
        std::shared_ptr<HaldenQuery::AccountData> account;
        std::string token;
    };
    Access access() const;
    HaldenQuery::HTTPRequest request(const Access& access, int64_t position, bool countOnly) const;
    int64_t numberOfMatches(const Access& access, std::stop_token stop);
    std::pair<std::vector<HaldenModels::HaldenPacketDTO>, size_t> fetchPackets(const Access& access, int64_t position,
                                                                                std::stop_token stop);
    void setReport(std::string report);

    PreferenceManager& preferences_;
    AppHalden& halden_;
    const HaldenQuery::HaldenHTTPClient& client_;
    PacketHandler::InstrumentDateFormatter dateFormatter_;
    // Shared with the answers of the account checks, which may outlive the model.
    std::shared_ptr<Published> published_;
    std::vector<Support::Cancellable> subscriptions_;
};

} // namespace Corvale
