#pragma once
// The upload of one project's packets to the remote research database: one
// packet record per packet of the project's store (bytes compressed with the
// chosen algorithm, the project's AID for Tavo and Ruma), each posted to the
// packet insert route of the current account's database, at most 16 requests
// in flight at a time. Publishes a percentage of the answers and a running
// report, one line per step and per failed answer, in answer order. The
// upload sheet and `corvale remote upload` use it.
//
//   HaldenUploadViewModel model(project, PreferenceManager::shared(), AppHalden::shared());
//   model.checkConnection();
//   model.upload(stop.get_token());     // throws what ended it
//
// A packet whose generation time has no UTC date stops the upload before
// the first request, naming the packet. An answer with a failure status is
// counted and reported, and the upload goes on; a transport error ends it,
// with a last report line naming the error and how many were answered.
// After any early end the status is `settingUp` again.
//
// Threads: `upload` and `checkConnection` block and run on any thread (the
// sheet runs them on workers, so that building the records never holds up
// the window); the published values may be read from any thread, and
// `changes` is sent on the writing thread after each change.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "remote-client/query/HaldenHTTPClient.hpp"
#include "remote-model/HaldenPacketDTO.hpp"

namespace Corvale {

class AppHalden;
class PreferenceManager;
class Project;

class HaldenUploadViewModel {
  public:
    enum class Status { settingUp, uploading, error, finished };

    // Requests open at once, at most.
    static constexpr size_t maximumInFlight = 16;

    // `compression` starts as the "databaseCompression" setting.
    HaldenUploadViewModel(std::shared_ptr<Project> project, PreferenceManager& preferences, AppHalden& halden,
                          const HaldenQuery::HaldenHTTPClient& client = HaldenQuery::HaldenHTTPClient::shared());
    ~HaldenUploadViewModel();
    HaldenUploadViewModel(const HaldenUploadViewModel&) = delete;
    HaldenUploadViewModel& operator=(const HaldenUploadViewModel&) = delete;

    const std::shared_ptr<Project>& project() const { return project_; }

    // ---- Published values ----
    Status status() const;
    void setStatus(Status status);
    HaldenModels::CompressionAlgorithm compression() const;
    // Also stored as the "databaseCompression" setting (an unchanged value writes nothing).
    void setCompression(HaldenModels::CompressionAlgorithm compression);
    // The AID written into every record; -1: the records carry none.
    int64_t dataSetIdentifier() const;
    void setDataSetIdentifier(int64_t identifier);
    std::optional<Support::UUID> dataSetID() const;
    // "Not Connected", or the current account's description.
    std::string databaseInfo() const;
    // Percentage of answered requests, whole numbers from 0 to 100.
    double progress() const;
    std::string report() const;
    bool canUpload() const;
    std::optional<CorvaleAlert> alert() const;
    void setAlert(std::optional<CorvaleAlert> alert);
    bool presentAlert() const;
    void setPresentAlert(bool present);
    // Sent after each change of a published value, on the changing thread.
    Support::Subject<std::monostate>& changes();

    // Runs `checkConnection` on a worker for the current account now and
    // after each change of "currentAccount" while the model lives.
    void observeSettings();
    // Whether the current account can connect (blocks), its description or
    // "Not Connected", a fresh report naming the account, and the AID, all
    // in one change.
    void checkConnection();
    // The project's AID for Tavo and Ruma projects (-1 when it has none);
    // other instruments keep the value.
    void updateDataSetIdentifier();

    // The whole upload (blocks): the records, then `send`. Without a
    // project or packet store it ends at once, status `settingUp`.
    void upload(std::stop_token stop = {});
    // One record per packet in store order; throws for a packet without a
    // UTC date or of an instrument without an identifier.
    std::vector<HaldenModels::HaldenPacketDTO> records(std::stop_token stop = {}) const;
    // Posts the records and writes the report; pauses `finishPause` after
    // the last line so that it can be read.
    void send(const std::vector<HaldenModels::HaldenPacketDTO>& records, std::stop_token stop = {});
    // How many records of the last sending the service answered with a
    // status outside 200...299 (read after `upload` has returned).
    size_t refused() const { return refused_; }

    // How long the last report line stays before the status is `finished`.
    void setFinishPause(std::chrono::milliseconds pause) { finishPause_ = pause; }

  private:
    struct Published;
    static void applyConnection(Published& published, bool can, const std::string& description,
                                const std::shared_ptr<Project>& project);
    void appendReport(const std::string& line);

    std::shared_ptr<Project> project_;
    PreferenceManager& preferences_;
    AppHalden& halden_;
    const HaldenQuery::HaldenHTTPClient& client_;
    std::chrono::milliseconds finishPause_{2000};
    size_t refused_ = 0;
    std::shared_ptr<Published> published_;
    std::vector<Support::Cancellable> subscriptions_;
};

} // namespace Corvale
