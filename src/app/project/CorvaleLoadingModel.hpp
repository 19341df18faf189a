#pragma once
// Turns one window's document into a usable project: a document read from a
// file is decoded from its stored data (on a worker thread, so that the
// window's thread stays free), a new document gives its fresh project; the
// outcome is published as the loading state. The document window keeps one
// per window and calls it on its own thread (the GUI thread); every change
// of the state and every alert reaches the subjects on that thread through
// `dispatch`, in order.
//
// Every failure is also sent as an alert text on `alert`, so that a window
// that shows one alert at a time (toggling its presentation flag) loses
// none; the counters give the packets of the decoded project.
//
//   auto model = std::make_shared<CorvaleLoadingModel>(runOnGuiThread);
//   auto watch = model->stateChanged.sink([](const auto& state) { ... });
//   model->load(document, appModel);

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Support/core/concurrency/Subject.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

class Project;

class CorvaleLoadingModel : public std::enable_shared_from_this<CorvaleLoadingModel> {
  public:
    // The outcome of a load.
    struct LoadingState {
        enum class Case { success, failure, empty, inProgress };
        Case state = Case::empty;
        std::shared_ptr<Project> project; // success
        std::exception_ptr error;         // failure
        std::string errorDescription;     // failure: the error's text

        // "success <id>", "failure <text>", "empty", "in progress".
        std::string description() const;
        // Successes by project id, failures by text, the others by case.
        friend bool operator==(const LoadingState& a, const LoadingState& b);
    };

    // The document as the loading reads it.
    struct Document {
        bool isNew = false;
        // The project's property list from the document's archive, shared
        // with the document (never copied).
        std::shared_ptr<const std::vector<uint8_t>> data;
        std::shared_ptr<Project> project;
    };

    // What the application model does for a load; each may be left empty.
    struct AppModel {
        std::function<void(const Document&)> addDocument;
        std::function<void(const Document&)> registerNewDocument;
        // The pending empty-document loading: loaded, for the project of this id.
        std::function<void(const Support::UUID&)> loadedEmptyDocument;
    };

    // Runs a function on the owner's thread, later, in the order of the calls.
    using Dispatch = std::function<void(std::function<void()>)>;

    explicit CorvaleLoadingModel(Dispatch dispatch);
    ~CorvaleLoadingModel();
    CorvaleLoadingModel(const CorvaleLoadingModel&) = delete;
    CorvaleLoadingModel& operator=(const CorvaleLoadingModel&) = delete;

    LoadingState loadingState() const;
    int64_t numberOfDecodedPackets() const;
    int64_t numberOfPacketsToDecode() const;
    double progressFraction() const;

    // Every new state, on the owner's thread.
    Support::Subject<LoadingState> stateChanged;
    // The text of every failure, on the owner's thread.
    Support::Subject<std::string> alert;

    // On the owner's thread. A document read from a file is registered with
    // the application model and decoded on a worker; a new document is
    // registered as new and succeeds at once. A later load overwrites the state.
    void load(const Document& document, AppModel& appModel);
    // Logs the state at debug level.
    void logState() const;
    // Waits until the decoding workers have ended; what they found is then
    // waiting on `dispatch`.
    void join();

  private:
    void setState(LoadingState state);
    void fail(std::exception_ptr error);

    Dispatch dispatch_;
    mutable std::mutex mutex_;
    LoadingState state_;
    int64_t numberOfDecodedPackets_ = 0;
    int64_t numberOfPacketsToDecode_ = 0;
    double progressFraction_ = 0;
    uint64_t load_ = 0;
    std::vector<std::jthread> workers_;
};

} // namespace Corvale
