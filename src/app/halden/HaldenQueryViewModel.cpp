/*
 * Turns the stored query settings into a filter, counts the matching packet records, downloads
 * them in pages and makes a project from them. Control runs from query through downloadPackets,
 * which takes account and token once, to numberOfMatches and fetchPackets, whose requests share
 * one set of filter rules. The place in the download is carried by the largest orderedID received,
 * not by a page number. Status, progress, report and alert live in a shared block of published
 * values, which late account checks reach through a weak pointer.
 */
#include "app/halden/HaldenQueryViewModel.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/events/ByteCountFormatter.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/halden/HaldenDecoder.hpp"
#include "app/halden/HaldenRequestBuilder+Account.hpp"
#include "app/halden/PublishedValues.hpp"
#include "app/project/Project+Halden.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "remote-client/query/HTTPResponseStatus.hpp"
#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-client/query/QueryRoute.hpp"

namespace Corvale {

using HaldenModels::HaldenPacketDTO;
using HaldenQuery::HaldenQueryConstraint;
using HaldenQuery::HaldenQueryError;
using HaldenQuery::HaldenQueryOperator;
using HaldenQuery::HaldenQueryTable;

namespace {

constexpr auto log = Support::namedLogger<"HaldenQueryViewModel">;

// Shared by the two cases that access() treats alike: no current account, and an account without a
// token.
HaldenQueryError noAccessToken() { return HaldenQueryError(HaldenQueryError::Case::undefinedAccessToken); }

// Called before work that the client's own stop handling does not cover, such as the account and
// token lookup. The stop then surfaces as a URLError whose code tells it from a real failure.
void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw HaldenQuery::URLError(HaldenQuery::URLError::cancelled, "cancelled");
}

} // namespace

// What the query publishes.
struct HaldenQueryValues {
    HaldenQueryViewModel::Status status = HaldenQueryViewModel::Status::settingUp;
    // Stays false until updateCanQuery or an observed account check publishes an answer.
    bool canQuery = false;
    // A fraction, not a percentage as in the upload model: 0.25 means that a quarter of the
    // announced records has arrived.
    double queryProgress = 0;
    std::string report;
    std::optional<CorvaleAlert> alert;
    bool presentAlert = false;
};
using Values = HaldenQueryValues;

// The header only declares this type; giving it a body here keeps the value block and its template
// out of the files that include the header.
struct HaldenQueryViewModel::Published : PublishedValues<HaldenQueryValues> {};

// Starts no account check; the caller does that with updateCanQuery or observeSettings.
// Preferences, hub and client are held by reference and must outlive the model.
HaldenQueryViewModel::HaldenQueryViewModel(PreferenceManager& preferences, AppHalden& halden,
                                           const HaldenQuery::HaldenHTTPClient& client)
    : preferences_(preferences), halden_(halden), client_(client),
      dateFormatter_(PacketHandler::makeDateFormatter(PacketHandler::DateFormat::doyShort, "UTC")),
      published_(std::make_shared<Published>()) {}

HaldenQueryViewModel::~HaldenQueryViewModel() = default;

Support::Subject<std::monostate>& HaldenQueryViewModel::changes() { return published_->changes(); }

HaldenQueryViewModel::Status HaldenQueryViewModel::status() const {
    return published_->read(&Values::status);
}
void HaldenQueryViewModel::setStatus(Status status) {
    published_->change([&](Values& v) { v.status = status; });
}
bool HaldenQueryViewModel::canQuery() const {
    return published_->read(&Values::canQuery);
}
double HaldenQueryViewModel::queryProgress() const {
    return published_->read(&Values::queryProgress);
}
std::string HaldenQueryViewModel::report() const {
    return published_->read(&Values::report);
}
std::optional<CorvaleAlert> HaldenQueryViewModel::alert() const {
    return published_->read(&Values::alert);
}
void HaldenQueryViewModel::setAlert(std::optional<CorvaleAlert> alert) {
    // Flag and alert are stored in one change, so an observer woken by a new alert finds both.
    published_->change([&](Values& v) {
        if (alert) v.presentAlert = true;
        v.alert = std::move(alert);
    });
}
bool HaldenQueryViewModel::presentAlert() const {
    return published_->read(&Values::presentAlert);
}
void HaldenQueryViewModel::setPresentAlert(bool present) {
    published_->change([&](Values& v) { v.presentAlert = present; });
}
void HaldenQueryViewModel::setReport(std::string report) {
    published_->change([&](Values& v) { v.report = std::move(report); });
}

void HaldenQueryViewModel::updateCanQuery() {
    // canConnect blocks, so its answer is fetched before the change is entered and publishing does
    // not wait on it.
    const bool can = halden_.canConnect();
    published_->change([&](Values& v) { v.canQuery = can; });
}

void HaldenQueryViewModel::observeSettings() {
    // Dropping the earlier subscription first lets a second call replace the observer instead of
    // adding another one.
    subscriptions_.clear();
    auto publisher = preferences_.currentAccountPublisher();
    // An account check may answer after the model is gone. The handler therefore captures no
    // "this", only a weak pointer to the values, and drops the answer when lock() gives null. The
    // hub is captured as a plain pointer, so it must outlive the subscription and the checks
    // started from it.
    std::weak_ptr<Published> weak = published_;
    AppHalden* halden = &halden_;
    subscriptions_.push_back(publisher({[weak, halden](const std::optional<Support::UUID>&) {
        halden->canAccessDatabase([weak](bool can) {
            if (const auto published = weak.lock()) published->change([&](Values& v) { v.canQuery = can; });
        });
    }, {}}));
}

Shardmill::InstrumentType HaldenQueryViewModel::instrument() const { return preferences_.haldenQueryinstrument(); }
void HaldenQueryViewModel::setInstrument(Shardmill::InstrumentType instrument) {
    preferences_.setHaldenQueryinstrument(instrument);
}
std::string HaldenQueryViewModel::fsw() const { return fswText(preferences_); }
void HaldenQueryViewModel::setFsw(const std::string& name) { setFswText(preferences_, name); }
bool HaldenQueryViewModel::selectAid() const { return preferences_.haldenQuerySelectAid(); }
void HaldenQueryViewModel::setSelectAid(bool value) { preferences_.setHaldenQuerySelectAid(value); }
int64_t HaldenQueryViewModel::aid() const { return preferences_.haldenQueryAid(); }
void HaldenQueryViewModel::setAid(int64_t aid) { preferences_.setHaldenQueryAid(aid); }
bool HaldenQueryViewModel::selectTimeInterval() const { return preferences_.haldenQuerySelectTimeInterval(); }
void HaldenQueryViewModel::setSelectTimeInterval(bool value) { preferences_.setHaldenQuerySelectTimeInterval(value); }
// The namespace qualifier is needed here and in the next three methods: a bare startDate would
// find the member itself and not the free function that works on the settings.
Support::Date HaldenQueryViewModel::startDate() const { return Corvale::startDate(preferences_); }
void HaldenQueryViewModel::setStartDate(Support::Date date) { Corvale::setStartDate(preferences_, date); }
Support::Date HaldenQueryViewModel::endDate() const { return Corvale::endDate(preferences_); }
void HaldenQueryViewModel::setEndDate(Support::Date date) { Corvale::setEndDate(preferences_, date); }

// Reads the settings at the time of the call and joins the chosen restrictions in a fixed order.
// The position comes last and only for downloads: a count covers the whole selection, so its total
// can serve as the denominator for every page.
std::vector<HaldenQueryConstraint> HaldenQueryViewModel::constraints(int64_t position, bool countOnly) const {
    std::vector<HaldenQueryConstraint> list;
    const auto instrument = preferences_.haldenQueryinstrument();
    const auto uuid = PacketHandler::defaultInstrumentUUID(instrument);
    // Without an identifier the filter could not be limited to one instrument, so the query fails
    // here before anything is sent.
    if (!uuid)
        throw HaldenQueryError(HaldenQueryError::Case::undefinedInstrument,
                               std::string(Shardmill::description(instrument)));
    list.push_back(HaldenQueryConstraint::make(HaldenQueryTable::packet, "instrumentID", HaldenQueryOperator::equal,
                                               uuid->uuidString()));
    if (preferences_.haldenQuerySelectAid())
        list.push_back(HaldenQueryConstraint::make(HaldenQueryTable::packet, "datasetIdentifier",
                                                   HaldenQueryOperator::equal,
                                                   std::to_string(preferences_.haldenQueryAid())));
    if (preferences_.haldenQuerySelectTimeInterval()) {
        const auto from = Corvale::startDate(preferences_), to = Corvale::endDate(preferences_);
        // Only a range with a positive length restricts the query; with equal or reversed dates no
        // time constraint is added. Both comparisons are strict, so the two end moments themselves
        // lie outside the range.
        if (from < to) {
            list.push_back(HaldenQueryConstraint::make(HaldenQueryTable::packet, "packetGenerationUTCTime",
                                                       HaldenQueryOperator::greaterThan, from.iso8601String()));
            list.push_back(HaldenQueryConstraint::make(HaldenQueryTable::packet, "packetGenerationUTCTime",
                                                       HaldenQueryOperator::lessThan, to.iso8601String()));
        }
    }
    // Strictly greater than, because the record at the position has already been received: after
    // position 730 the next page starts with the first larger orderedID. The first request uses 0
    // and so reaches positive orderedIDs.
    if (!countOnly)
        list.push_back(HaldenQueryConstraint::make(HaldenQueryTable::packet, "orderedID",
                                                   HaldenQueryOperator::greaterThan, std::vector<int64_t>{position}));
    return list;
}

// Account and token are returned as a pair so that the requests of one download keep the same
// credentials even if another account becomes current meanwhile.
HaldenQueryViewModel::Access HaldenQueryViewModel::access() const {
    const auto account = halden_.account();
    if (!account) throw noAccessToken();
    const auto token = halden_.accessToken(account);
    if (!token.token) throw noAccessToken();
    return {account, *token.token};
}

HaldenQuery::HTTPRequest HaldenQueryViewModel::request(const Access& access, int64_t position, bool countOnly) const {
    HaldenQuery::HaldenQueryFilter filter;
    filter.constraints = constraints(position, countOnly);
    auto builder = requestBuilder(access.account);
    builder.token(access.token).filter(std::move(filter));
    // A count returns before any paging is set. Page requests keep asking for page 1, because the
    // position constraint already skips what was received; with position 250, asking for page 2 as
    // well would pass over the next 250 records.
    if (countOnly) return builder.request(HaldenQuery::QueryRoute::getNumberOfPacketMatches);
    // The page size is asked for, not left to the service's default: a page
    // shorter than it is the last one.
    builder.page(1).per(pageSize);
    return builder.request(HaldenQuery::QueryRoute::queryPackets);
}

// For a single count outside a download: it looks up account and token itself, while
// downloadPackets passes in the pair it already holds.
int64_t HaldenQueryViewModel::numberOfMatches(std::stop_token stop) {
    throwIfStopped(stop);
    return numberOfMatches(access(), stop);
}

int64_t HaldenQueryViewModel::numberOfMatches(const Access& access, std::stop_token stop) {
    throwIfStopped(stop);
    log()->debug("build getNumberOfMatches");
    // The 0 has no effect, since a count leaves out the position constraint.
    const auto answer = client_.send(request(access, 0, true), stop);
    return HaldenDecoder().decode<int64_t>(std::span<const uint8_t>(answer.body));
}

std::pair<std::vector<HaldenPacketDTO>, size_t> HaldenQueryViewModel::fetchPackets(int64_t position,
                                                                                    std::stop_token stop) {
    throwIfStopped(stop);
    return fetchPackets(access(), position, stop);
}

std::pair<std::vector<HaldenPacketDTO>, size_t> HaldenQueryViewModel::fetchPackets(const Access& access,
                                                                                    int64_t position,
                                                                                    std::stop_token stop) {
    throwIfStopped(stop);
    // The path is needed for the log line alone. A failure to form it is therefore swallowed and
    // "undefined" logged, while the request gets its route through the builder.
    std::string path = "undefined";
    try {
        path = HaldenQuery::path(HaldenQuery::QueryRoute::queryPackets, HaldenQuery::HaldenQueryDatabase::haldenDB);
    } catch (...) {
    }
    log()->debug("fetch packet data using route {})", path);
    auto answer = client_.send(request(access, position, false), stop);
    // The body size goes back with the records so that downloadPackets can work out the transfer
    // rate.
    const size_t bytes = answer.body.size();
    // The status is examined before decoding, so a refused request surfaces as the matching
    // HaldenQueryError and not as a JSON error. The body used below is a reference into this
    // result, which has to live until decoding is done.
    auto checked = HaldenQuery::HTTPResponseStatus::check(answer);
    if (auto* error = std::get_if<HaldenQueryError>(&checked)) throw *error;
    const auto& body = std::get<Support::Data>(checked);
    return {HaldenDecoder().decode<std::vector<HaldenPacketDTO>>(std::span<const uint8_t>(body)), bytes};
}

void HaldenQueryViewModel::reportProgress(int64_t received, int64_t total, const std::string& rate) {
    const std::string text =
        "  Received " + std::to_string(received) + " of " + std::to_string(total) + " events (" + rate + ").";
    // Fraction and message go out in one change and so belong to the same step: 500 of 2000
    // records gives 0.25 beside "Received 500 of 2000 events".
    published_->change([&](Values& v) {
        v.queryProgress = double(received) / double(total);
        v.report = text;
    });
    log()->info("{}", text);
}

// Follows orderedID from page to page until a page is short or empty. The count serves the
// reservation and the progress display; it does not end the loop, so records added meanwhile are
// still fetched. With 620 matches the pages hold 250, 250 and 120 records; with exactly 500, a
// third request returns an empty page and ends the loop.
std::vector<HaldenPacketDTO> HaldenQueryViewModel::downloadPackets(std::stop_token stop) {
    const std::string asking = "Ask database for the number of spectra matching the query...";
    setReport(asking);
    log()->info("{}", asking);
    throwIfStopped(stop);
    // One token for the whole download: the keychain is asked once.
    const Access granted = access();
    const int64_t total = numberOfMatches(granted, stop);
    std::vector<HaldenPacketDTO> records;
    // An announced number is a hint only: the reservation stays bounded.
    records.reserve(size_t(std::clamp<int64_t>(total, 0, 1'000'000)));
    using Clock = std::chrono::steady_clock;
    // Set after the count and before the first page request, so the first rate covers that page
    // alone.
    auto mark = Clock::now();
    int64_t position = 0;
    auto [page, bytes] = fetchPackets(granted, position, stop);
    while (!page.empty()) {
        const bool full = int64_t(page.size()) >= pageSize;
        // The maximum is taken over the whole page, so the order within it does not matter, and
        // records without an orderedID are passed over. This must happen before the records are
        // moved out below, which leaves their contents unspecified.
        std::optional<int64_t> largest;
        for (const auto& record : page)
            if (record.orderedID && (!largest || *record.orderedID > *largest)) largest = record.orderedID;
        records.insert(records.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - mark).count();
        mark = now;
        // Bytes of this page over the seconds since the last mark: 500000 bytes in 0.25 s give
        // 2000000 per second. An interval of zero yields 0 and avoids a division by zero.
        const double perSecond = elapsed > 0 ? std::round(double(bytes) / elapsed) : 0;
        // Converting a double beyond the int64_t range, which ends near 9.22e18, is undefined
        // behaviour, so such a rate is replaced by the largest integer first.
        const int64_t rate = perSecond < 9.2e18 ? int64_t(perSecond) : INT64_MAX;
        reportProgress(int64_t(records.size()), total, ByteCountFormatter().string(rate) + "/s");
        if (!full) break;
        // A full page must move the position on; otherwise the next request
        // would ask for the same records again, without end.
        if (!largest || *largest <= position)
            throw HaldenQueryError(HaldenQueryError::Case::serverError,
                                   "A full page of packet records holds no position after " +
                                       std::to_string(position));
        // Reached only with a larger value than before, so the position rises strictly and no page
        // is requested twice.
        position = *largest;
        // Assigns into the existing bindings, because the loop condition and the next rate read
        // these same two variables.
        std::tie(page, bytes) = fetchPackets(granted, position, stop);
    }
    const std::string finished = "Finished download of query results.";
    setReport(finished);
    log()->info("{}", finished);
    return records;
}

std::shared_ptr<Project> HaldenQueryViewModel::query(std::stop_token stop) {
    try {
        const auto records = downloadPackets(stop);
        // Catches a stop that arrived after the last request, before the work of making a project
        // begins.
        throwIfStopped(stop);
        auto project = makeProject(records, *preferences_.store());
        // makeProject can return null, so the packets are looked up with care; they are needed for
        // the log line alone.
        const auto packets = project ? project->packetData.read() : nullptr;
        log()->debug("Extracted {} packets", packets ? packets->numberOfPackets() : 0);
        return project;
    } catch (const std::exception& error) {
        log()->error("Query has failed because of {}", error.what());
        // A bare throw passes on the original exception with its type, so callers can still tell a
        // cancelled query from a failed one.
        throw;
    }
}

} // namespace Corvale
