/*
 * Keeps a set of display strings in step with a project's SPICE state through two subscriptions.
 * Both handlers end in update(), which rewrites the strings and then calls onChange. The set-up
 * current at subscription is applied directly, while later ones travel through post_ to the
 * model's thread. A lifetime token lets queued work detect that the model has gone.
 */
#include "app/inspectors/SpiceInspectorViewModel.hpp"

#include <mutex>

#include "app/project/Project.hpp"
#include "app/time/MissionPhase.hpp"
#include "spice/SpiceError.hpp"

namespace Corvale {

SpiceInspectorViewModel::KernelCount SpiceInspectorViewModel::toolkitCount() {
    return [](Spice::SpiceKernelType kind) { return Spice::ktotal(kind); };
}

SpiceInspectorViewModel::SpiceInspectorViewModel(std::shared_ptr<Project> project_, Post post, KernelCount count)
    : project(std::move(project_)), post_(std::move(post)), count_(std::move(count)) {}

SpiceInspectorViewModel::~SpiceInspectorViewModel() { unsubscribe(); }

// Work posted before the cancellation still runs update() as long as the model lives.
void SpiceInspectorViewModel::unsubscribe() {
    for (auto& subscription : subscriptions_)
        subscription.cancel();
    subscriptions_.clear();
}

void SpiceInspectorViewModel::subscribe() {
    unsubscribe();
    // The handlers hold copies, never the model: they may run on another
    // thread while the model goes.
    const std::weak_ptr<int> alive = lifetime_;
    const auto post = post_;
    auto deliver = [this, alive, post](std::optional<Spice::SpiceSetup> setup) {
        if (!post) return;
        post([this, alive, setup = std::move(setup)] {
            // Tested when the work runs, since the model may go while it is queued. The lock holds
            // the token, not the model, so the model must be destroyed on the thread that runs
            // posted work.
            if (alive.lock()) update(setup);
        });
    };
    // The subject hands the current set-up over at once, during sink(), on
    // this thread: that one is worked out here, the later ones are posted.
    // The handler outlives this call, so what it shares with it is held here.
    struct First {
        std::mutex mutex;
        bool subscribing = true;
        std::optional<std::optional<Spice::SpiceSetup>> setup;
    };
    const auto first = std::make_shared<First>();
    subscriptions_.push_back(
        project->spiceSetup->sink([first, deliver](const std::optional<Spice::SpiceSetup>& setup) {
            {
                std::lock_guard lock(first->mutex);
                if (first->subscribing) {
                    // A second set-up arriving during sink() replaces the first, so the newest is
                    // the one applied.
                    first->setup = setup;
                    return;
                }
            }
            // Reached with the mutex released, so post never runs under it.
            deliver(setup);
        }));
    std::optional<std::optional<Spice::SpiceSetup>> current;
    {
        std::lock_guard lock(first->mutex);
        // From here on set-ups are posted; they run later than the direct update below and so are
        // not overwritten by it.
        first->subscribing = false;
        current = std::move(first->setup);
    }
    // Held weakly so that the status handler does not keep the subject alive.
    const std::weak_ptr<Support::CurrentValueSubject<std::optional<Spice::SpiceSetup>>> spiceSetup =
        project->spiceSetup;
    subscriptions_.push_back(project->status->sink([deliver, spiceSetup](const ProjectStatus& status) {
        if (status.status != ProjectStatus::Case::spiceDataDidChange) return;
        if (const auto subject = spiceSetup.lock()) deliver(subject->value());
    }));
    // The outer optional tells whether sink() handed anything over, the inner one whether the
    // project has a set-up.
    update(current ? *current : project->spiceSetup->value());
}

void SpiceInspectorViewModel::update(const std::optional<Spice::SpiceSetup>& setup) {
    missionPhase = std::string(description(project->missionPhase.read()));
    // Without a set-up the remaining texts keep their old values, so hasSetup must be consulted
    // before showing them.
    if (!setup) {
        hasSetup = false;
    } else {
        hasSetup = true;
        isSpiceLoaded = setup->isLoaded() ? "Yes" : "No";
        usesMetakernel = setup->useMetaKernel;
        if (usesMetakernel) {
            metaKernel = setup->metaKernel ? setup->metaKernel->filename().string() : "Not set";
            const auto text = [this](Spice::SpiceKernelType kind) -> std::string {
                // Caught for each kind separately: if only the CK count throws, ckNumber is "-"
                // and the other two still show numbers.
                try {
                    return std::to_string(count_(kind));
                } catch (const std::exception&) {
                    return "-";
                }
            };
            spkNumber = text(Spice::SpiceKernelType::spk);
            ckNumber = text(Spice::SpiceKernelType::ck);
            pckNumber = text(Spice::SpiceKernelType::pck);
        }
    }
    if (onChange) onChange();
}

} // namespace Corvale
