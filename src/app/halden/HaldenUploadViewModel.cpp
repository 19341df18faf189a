/*
 * Encodes a project's packets as records and inserts them into the remote database, one request
 * per packet with several in flight. upload drives the work: records prepares the whole list
 * first, so a packet without a date fails before anything is sent, then send fetches the token,
 * feeds the client and counts the answers. Status, progress and the growing report live in a
 * shared block of published values, which late account checks reach through a weak pointer. The
 * AID is read from that block when the records are built, so it has to be set before upload
 * starts.
 */
#include "app/halden/HaldenUploadViewModel.hpp"

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "PacketHandler/store/PacketData.hpp"
#include "Support/core/errors/Logging.hpp"
#include "app/halden/AppHalden.hpp"
#include "app/halden/HaldenRequestBuilder+Account.hpp"
#include "app/halden/PublishedValues.hpp"
#include "app/import/HaldenPacketDTO+Packet.hpp"
#include "app/project/Project.hpp"
#include "app/settings/PreferenceManager.hpp"
#include "remote-client/query/HTTPResponseStatus.hpp"
#include "remote-client/query/HaldenQueryError.hpp"
#include "remote-client/query/QueryRoute.hpp"

namespace Corvale {

using HaldenModels::HaldenPacketDTO;
using HaldenQuery::HaldenQueryError;
using HaldenQuery::URLError;

namespace {

constexpr auto log = Support::namedLogger<"HaldenUploadViewModel">;

// Gives a stop noticed between requests the cancelled code of URLError, by which callers can tell
// it from a failure.
URLError cancelled() { return URLError(URLError::cancelled, "cancelled"); }

} // namespace

// What the upload publishes.
struct HaldenUploadValues {
    HaldenUploadViewModel::Status status = HaldenUploadViewModel::Status::settingUp;
    HaldenModels::CompressionAlgorithm compression = HaldenModels::CompressionAlgorithm::zlib;
    // Set by hand or taken from the project; -1 says that the project has no AID.
    int64_t dataSetIdentifier = 0;
    std::optional<Support::UUID> dataSetID;
    std::string databaseInfo = "Not Connected";
    // A whole percentage from 0 to 100, not a fraction as in the query model.
    double progress = 0;
    // Grows line by line during an upload, while a successful connection check replaces the whole
    // text.
    std::string report;
    bool canUpload = false;
    std::optional<CorvaleAlert> alert;
    bool presentAlert = false;
};
using Values = HaldenUploadValues;

struct HaldenUploadViewModel::Published : PublishedValues<HaldenUploadValues> {};

HaldenUploadViewModel::HaldenUploadViewModel(std::shared_ptr<Project> project, PreferenceManager& preferences,
                                             AppHalden& halden, const HaldenQuery::HaldenHTTPClient& client)
    : project_(std::move(project)), preferences_(preferences), halden_(halden), client_(client),
      published_(std::make_shared<Published>()) {
    const auto stored = preferences_.get(Preferences::databaseCompression);
    // Written directly and not through setCompression, which could store the value just read back
    // into the settings.
    published_->change([&](Values& v) { v.compression = stored; });
}

HaldenUploadViewModel::~HaldenUploadViewModel() {
    // Drops the account subscription before the other members go. Checks already under way need no
    // waiting, as they hold the published values weakly.
    subscriptions_.clear();
}

Support::Subject<std::monostate>& HaldenUploadViewModel::changes() { return published_->changes(); }

HaldenUploadViewModel::Status HaldenUploadViewModel::status() const { return published_->read(&Values::status); }
void HaldenUploadViewModel::setStatus(Status status) {
    published_->change([&](Values& v) { v.status = status; });
}
HaldenModels::CompressionAlgorithm HaldenUploadViewModel::compression() const {
    return published_->read(&Values::compression);
}
void HaldenUploadViewModel::setCompression(HaldenModels::CompressionAlgorithm compression) {
    // Choosing the same algorithm again causes neither a change notice nor a write to the
    // settings.
    if (compression == this->compression()) return;
    published_->change([&](Values& v) { v.compression = compression; });
    preferences_.set(Preferences::databaseCompression, compression);
}
int64_t HaldenUploadViewModel::dataSetIdentifier() const { return published_->read(&Values::dataSetIdentifier); }
void HaldenUploadViewModel::setDataSetIdentifier(int64_t identifier) {
    published_->change([&](Values& v) { v.dataSetIdentifier = identifier; });
}
std::optional<Support::UUID> HaldenUploadViewModel::dataSetID() const { return published_->read(&Values::dataSetID); }
std::string HaldenUploadViewModel::databaseInfo() const { return published_->read(&Values::databaseInfo); }
double HaldenUploadViewModel::progress() const { return published_->read(&Values::progress); }
std::string HaldenUploadViewModel::report() const { return published_->read(&Values::report); }
bool HaldenUploadViewModel::canUpload() const { return published_->read(&Values::canUpload); }
std::optional<CorvaleAlert> HaldenUploadViewModel::alert() const { return published_->read(&Values::alert); }
void HaldenUploadViewModel::setAlert(std::optional<CorvaleAlert> alert) {
    published_->change([&](Values& v) {
        if (alert) v.presentAlert = true;
        v.alert = std::move(alert);
    });
}
bool HaldenUploadViewModel::presentAlert() const { return published_->read(&Values::presentAlert); }
void HaldenUploadViewModel::setPresentAlert(bool present) {
    published_->change([&](Values& v) { v.presentAlert = present; });
}

void HaldenUploadViewModel::appendReport(const std::string& line) {
    published_->change([&](Values& v) { v.report += "\n " + line; });
}

namespace {

// The AID a project gives its records: its own for Tavo and Ruma (-1 when
// it has none); none for other instruments, which keep what is set.
std::optional<int64_t> projectDataSetIdentifier(const std::shared_ptr<Project>& project) {
    if (!project) return std::nullopt;
    const auto instrument = project->instrumentType();
    if (instrument != Shardmill::InstrumentType::tavo && instrument != Shardmill::InstrumentType::ruma)
        return std::nullopt;
    // Here -1 is a value to publish, unlike the empty result above, which tells the callers to
    // leave the published identifier alone.
    return project->datasetIdentifier.read().value_or(-1);
}

} // namespace

// Works on its arguments alone, so a check that answers late can use it without the model. When
// the connection fails, the description is reset but the report is kept; the AID is brought up to
// date in either case.
void HaldenUploadViewModel::applyConnection(Published& published, bool can, const std::string& description,
                                            const std::shared_ptr<Project>& project) {
    // One change: a window that follows the model never shows the account
    // as connected beside an AID that is not yet the project's.
    const auto identifier = projectDataSetIdentifier(project);
    published.change([&](Values& v) {
        v.canUpload = can;
        v.databaseInfo = can ? description : "Not Connected";
        if (can) v.report = "\n Connected with account " + description;
        if (identifier) v.dataSetIdentifier = *identifier;
    });
    log()->debug("account: {}", can);
}

void HaldenUploadViewModel::observeSettings() {
    subscriptions_.clear();
    // The answers come on the hub's workers and may arrive after the model:
    // they reach only what they hold.
    auto publisher = preferences_.currentAccountPublisher();
    // Only the published values are held weakly, since they show whether the model still exists.
    // The project is captured as a shared pointer and stays alive with the handler and its pending
    // checks; the hub is a plain pointer and must outlive them.
    std::weak_ptr<Published> weak = published_;
    AppHalden* halden = &halden_;
    auto project = project_;
    subscriptions_.push_back(publisher({[weak, halden, project](const std::optional<Support::UUID>&) {
                                            halden->canAccessDatabase([weak, halden, project](bool can) {
                                                if (const auto published = weak.lock())
                                                    applyConnection(*published, can, halden->description(), project);
                                            });
                                        },
                                        {}}));
}

// Gives the same result as the observed check, but on the calling thread: it returns once the hub
// has answered and the values are published.
void HaldenUploadViewModel::checkConnection() {
    applyConnection(*published_, halden_.canConnect(), halden_.description(), project_);
}

void HaldenUploadViewModel::updateDataSetIdentifier() {
    if (const auto identifier = projectDataSetIdentifier(project_)) setDataSetIdentifier(*identifier);
}

std::vector<HaldenPacketDTO> HaldenUploadViewModel::records(std::stop_token stop) const {
    std::vector<HaldenPacketDTO> list;
    const auto packetData = project_ ? project_->packetData.read() : nullptr;
    if (!packetData) return list;
    const auto& packets = packetData->packets();
    // Identifier, data set ID and compression are read once before the loop, so the records of one
    // upload agree even if a choice changes while they are built.
    const int64_t identifier = dataSetIdentifier();
    // An identifier of -1 becomes no AID at all, whereas 0 or 17 is passed on as it stands.
    const std::optional<int64_t> aid = identifier == -1 ? std::nullopt : std::optional(identifier);
    const auto id = dataSetID();
    const auto algorithm = compression();
    list.reserve(packets.size());
    // Counts from 1, so that the error below names the first packet as packet 1.
    size_t number = 0;
    for (const auto& packet : packets) {
        ++number;
        // Tested for each packet, because encoding a large project takes time during which no
        // request could notice the stop.
        if (stop.stop_requested()) throw cancelled();
        // A record stored with another moment than its own would misplace
        // the packet in every later query by time.
        std::optional<Support::Date> date;
        std::string why;
        // The conversion may throw or return no date. Both end in the same processingError below;
        // the text of an exception is kept to be added to it. One such packet ends the whole
        // upload.
        try {
            date = project_->date(packet->packetGenerationTime());
        } catch (const std::exception& error) {
            why = std::string(": ") + error.what();
        }
        if (!date)
            throw HaldenQueryError(HaldenQueryError::Case::processingError,
                                   "the generation time of packet " + std::to_string(number) + " (APID " +
                                       std::to_string(packet->apid()) + ", sequence count " +
                                       std::to_string(packet->sequenceCount()) + ") has no UTC date" + why);
        list.push_back(haldenPacketDTO(*packet, *date, id, aid, algorithm));
    }
    return list;
}

// Takes the status from uploading to finished, or back to settingUp when an exception is caught,
// which is then passed on. Finished means that the transfer ran to its end; packets refused by the
// service are counted and reported by send without an exception.
void HaldenUploadViewModel::upload(std::stop_token stop) {
    setStatus(Status::uploading);
    try {
        // Having nothing to send is no failure: the status goes back and the caller sees a normal
        // return.
        if (!project_ || !project_->packetData.read()) {
            setStatus(Status::settingUp);
            return;
        }
        send(records(stop), stop);
        setStatus(Status::finished);
    } catch (const std::exception& error) {
        setStatus(Status::settingUp);
        log()->error("Upload failed: {}", error.what());
        throw;
    }
}

// The client pulls requests from the first callback and hands the answers to the second. Transfer
// errors and stops leave as exceptions, while an answer with an error status only counts as
// refused and the remaining records are still sent.
void HaldenUploadViewModel::send(const std::vector<HaldenPacketDTO>& records, std::stop_token stop) {
    if (stop.stop_requested()) throw cancelled();
    const auto account = halden_.account();
    if (!account) {
        log()->error("Failed to fetch access token");
        throw HaldenQueryError(HaldenQueryError::Case::undefinedAccessToken);
    }
    const auto token = halden_.accessToken(account);
    if (!token.token) {
        log()->error("Failed to fetch access token");
        throw HaldenQueryError(HaldenQueryError::Case::undefinedAccessToken);
    }
    const std::string description = account->description();
    const size_t n = records.size();
    // Cleared at the start so that a transfer broken off halfway does not leave the count of an
    // earlier upload; the new count is stored after the last answer.
    refused_ = 0;
    appendReport("Connected to database " + description);
    appendReport("Will upload " + std::to_string(n) + " packets...");
    // The callbacks below change these counters by reference and without a lock, so they rely on
    // the client running them one at a time.
    size_t answers = 0, failures = 0, next = 0;
    // One builder serves the whole upload: database and token are set once, and the callback sets
    // just the content for each record.
    auto builder = requestBuilder(account);
    builder.database(HaldenQuery::HaldenQueryDatabase::haldenDB).token(*token.token);
    try {
        client_.sendConcurrently(
            [&]() -> std::optional<HaldenQuery::HTTPRequest> {
                // An empty result tells the client that the supply has ended; with three records
                // the fourth call gives it. Requests are built when asked for, not all in advance.
                if (next == n) return std::nullopt;
                builder.content(records[next++]);
                return builder.request(HaldenQuery::QueryRoute::insertPacket);
            },
            maximumInFlight,
            [&](size_t, HaldenQuery::HTTPResponse response) {
                const HaldenQuery::HTTPResponseStatus status(response.statusCode);
                ++answers;
                // Refused packets count as well, so the value reaches 100 even when some fail. 37
                // answers for 120 records are 30.83 percent, shown as 31. The divisor cannot be 0,
                // since an answer needs a record that was sent.
                const double percent = std::round(100.0 * double(answers) / double(n));
                if (status.isSuccessful()) {
                    published_->change([&](Values& v) { v.progress = percent; });
                    return;
                }
                ++failures;
                published_->change([&](Values& v) {
                    v.progress = percent;
                    v.report += "\n  upload of packet #" + std::to_string(answers) +
                                          " failed with status " + status.reasonPhrase();
                });
                log()->error("upload of packet #{} failed with status {}", answers, status.reasonPhrase());
            },
            stop);
    } catch (const URLError& error) {
        // The report says where a broken transfer left the upload; a stop
        // asked for by the user needs no line.
        if (error.code() != URLError::cancelled)
            appendReport("Upload stopped after " + std::to_string(answers) + " of " + std::to_string(n) +
                         " packets: " + error.what());
        throw;
    }
    // Reached only when the transfer ended without an exception. With 120 records and 3 refusals,
    // refused_ becomes 3 and the report names 117 packets.
    refused_ = failures;
    appendReport("Uploaded " + std::to_string(n - failures) + " packets to database");
    // The last line stays readable for a moment before the sheet closes.
    std::mutex mutex;
    // The "any" variant is required, because the plain condition variable has no wait that takes a
    // stop token.
    std::condition_variable_any wait;
    std::unique_lock lock(mutex);
    // The predicate stays false, so wait_for returns false both after the full pause and on a
    // stop; the second test tells the two apart. A stop during the pause still ends in cancelled,
    // although the packets have been sent by then.
    if (wait.wait_for(lock, stop, finishPause_, [] { return false; }) || stop.stop_requested()) throw cancelled();
}

} // namespace Corvale
