/*
 * Loads a document's project and publishes each stage as a state. New documents and documents
 * without data are settled within the call, while others are decoded on a worker thread whose
 * result goes through the dispatch function back to the model. A mutex guards the state and the
 * progress numbers that the getters read. Each load takes a new number, and a result is applied
 * only if its number is still the latest.
 */
#include "app/project/CorvaleLoadingModel.hpp"

#include "Support/core/errors/Logging.hpp"
#include "app/project/CorvaleError.hpp"
#include "app/project/Project.hpp"
#include "app/project/ProjectError.hpp"
#include "app/project/ProjectFile.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"CorvaleLoadingModel">;


} // namespace

std::string CorvaleLoadingModel::LoadingState::description() const {
    switch (state) {
    case Case::success: return "success " + (project ? project->id.read().uuidString() : std::string());
    case Case::failure: return "failure " + errorDescription;
    case Case::empty: return "empty";
    case Case::inProgress: return "in progress";
    }
    return {};
}

bool operator==(const CorvaleLoadingModel::LoadingState& a, const CorvaleLoadingModel::LoadingState& b) {
    using Case = CorvaleLoadingModel::LoadingState::Case;
    if (a.state != b.state) return false;
    // A success without a project equals no other state, so both pointers are tested before the
    // ids are read.
    if (a.state == Case::success) return a.project && b.project && a.project->id.read() == b.project->id.read();
    if (a.state == Case::failure) return a.errorDescription == b.errorDescription;
    return true;
}

CorvaleLoadingModel::CorvaleLoadingModel(Dispatch dispatch) : dispatch_(std::move(dispatch)) {}

// Waits for running decodes. Results dispatched from now on find the weak pointer expired and are
// dropped.
CorvaleLoadingModel::~CorvaleLoadingModel() { join(); }

CorvaleLoadingModel::LoadingState CorvaleLoadingModel::loadingState() const {
    std::scoped_lock lock(mutex_);
    return state_;
}
int64_t CorvaleLoadingModel::numberOfDecodedPackets() const {
    std::scoped_lock lock(mutex_);
    return numberOfDecodedPackets_;
}
int64_t CorvaleLoadingModel::numberOfPacketsToDecode() const {
    std::scoped_lock lock(mutex_);
    return numberOfPacketsToDecode_;
}
double CorvaleLoadingModel::progressFraction() const {
    std::scoped_lock lock(mutex_);
    return progressFraction_;
}

// The lock ends before logging, which takes the same mutex again through loadingState, and before
// the listeners run, since they may call the getters.
void CorvaleLoadingModel::setState(LoadingState state) {
    {
        std::scoped_lock lock(mutex_);
        state_ = state;
    }
    logState();
    stateChanged.send(state);
}

// The state changes before the alert goes out, so a receiver of the alert already reads the
// failure.
void CorvaleLoadingModel::fail(std::exception_ptr error) {
    LoadingState failed{LoadingState::Case::failure, nullptr, error, CorvaleError::message(error)};
    setState(failed);
    alert.send(failed.errorDescription);
}

void CorvaleLoadingModel::logState() const { log()->debug("loading state: {}", loadingState().description()); }

void CorvaleLoadingModel::load(const Document& document, AppModel& appModel) {
    // Counted before any early return, so a new or failing document also outdates a decode still
    // running. If load 1 is decoding when load 2 starts, load_ is 2 and the result of load 1 is
    // ignored.
    const uint64_t load = ++load_;
    if (document.isNew) {
        if (appModel.registerNewDocument) appModel.registerNewDocument(document);
        // A document without a project is announced with a default-constructed UUID.
        const auto id = document.project ? document.project->id.read() : Support::UUID();
        if (appModel.loadedEmptyDocument) appModel.loadedEmptyDocument(id);
        log()->info("Create empty data view for project {}", id.uuidString());
        setState({LoadingState::Case::success, document.project, nullptr, {}});
        return;
    }
    if (!document.data) {
        fail(std::make_exception_ptr(ProjectError(ProjectError::ErrorType::unknownError)));
        return;
    }
    if (appModel.addDocument) appModel.addDocument(document);
    setState({LoadingState::Case::inProgress, nullptr, nullptr, {}});
    // The thread holds its own copy of the data pointer and only a weak link to the model, so a
    // pending decode does not keep the model alive. The model must be owned by a shared_ptr;
    // otherwise the link is empty and the result is dropped.
    workers_.emplace_back([weak = weak_from_this(), dispatch = dispatch_, data = document.data, load] {
        log()->info("Decode project");
        std::shared_ptr<Project> project;
        std::exception_ptr error;
        try {
            project = ProjectFile::projectFromPropertyList(*data);
            log()->debug("Finished decoding");
        } catch (...) {
            // Carried over as a pointer because an exception that leaves a thread's function ends
            // the program.
            error = std::current_exception();
        }
        dispatch([weak, project, error, load] {
            auto self = weak.lock();
            // A later load replaced this one.
            if (!self || load != self->load_) return;
            if (error) {
                self->fail(error);
                log()->error("Failed to extract Spectrum project from data: {}", CorvaleError::message(error));
                return;
            }
            const auto store = project->packetData.read();
            const auto packets = store ? int64_t(store->numberOfPackets()) : 0;
            {
                // The numbers are set before the success state, so listeners woken by it read
                // finished progress. A project without a packet store counts 0 packets and still
                // reaches a fraction of 1.
                std::scoped_lock lock(self->mutex_);
                self->numberOfPacketsToDecode_ = packets;
                self->numberOfDecodedPackets_ = packets;
                self->progressFraction_ = 1;
            }
            self->setState({LoadingState::Case::success, project, nullptr, {}});
        });
    });
}

// Waits until the threads have finished, which does not mean that the functions they dispatched
// have run. Threads joined earlier are no longer joinable and are skipped, so repeated calls are
// allowed; the id test keeps a worker from waiting for itself.
void CorvaleLoadingModel::join() {
    for (auto& worker : workers_)
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}

} // namespace Corvale
