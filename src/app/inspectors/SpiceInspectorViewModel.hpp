#pragma once
// The texts of the side bar's SPICE inspector: the project's mission phase,
// whether it has a SPICE set-up and whether that is loaded, and for a set-up
// that loads a meta kernel the kernel's file name and the numbers of SPK, CK
// and PCK kernels the toolkit holds ("-" for a kind whose count fails).
//
// The model follows the project only while subscribed: subscribe() works
// the texts out at once from the current set-up and then again for every
// new set-up and every `spiceDataDidChange` status. Those arrive on the
// thread that changes the project (the set-up's worker): the model hands
// each to `post`, which runs it on the model's own thread, so that the texts
// are only ever written there. A post that arrives after the model is gone
// does nothing.
//
//   Corvale::SpiceInspectorViewModel model(project, post);
//   model.onChange = [&] { redraw(); };
//   model.subscribe();

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/concurrency/Cancellable.hpp"
#include "spice/Spice.hpp"
#include "spice/setup/SpiceSetup.hpp"

namespace Corvale {

class Project;

class SpiceInspectorViewModel {
  public:
    // Runs work on the model's thread, later.
    using Post = std::function<void(std::function<void()>)>;
    // The number of loaded kernels of a kind; throws SpiceError when the toolkit fails.
    using KernelCount = std::function<int(Spice::SpiceKernelType)>;

    // Spice::ktotal.
    static KernelCount toolkitCount();

    SpiceInspectorViewModel(std::shared_ptr<Project> project, Post post, KernelCount count = toolkitCount());
    ~SpiceInspectorViewModel();
    SpiceInspectorViewModel(const SpiceInspectorViewModel&) = delete;
    SpiceInspectorViewModel& operator=(const SpiceInspectorViewModel&) = delete;

    // Replaces the subscriptions and updates at once from the current set-up.
    void subscribe();
    // Cancels both subscriptions; the texts keep their values.
    void unsubscribe();
    bool isSubscribed() const { return !subscriptions_.empty(); }
    // Works the texts out for a set-up; a set-up without a meta kernel in use
    // leaves the meta-kernel texts as they were.
    void update(const std::optional<Spice::SpiceSetup>& setup);

    std::string missionPhase;
    bool hasSetup = false;
    std::string isSpiceLoaded;
    bool usesMetakernel = false;
    std::string metaKernel;
    std::string spkNumber;
    std::string ckNumber;
    std::string pckNumber;
    std::shared_ptr<Project> project;

    // Called after each update, on the model's thread.
    std::function<void()> onChange;

  private:
    Post post_;
    KernelCount count_;
    std::vector<Support::Cancellable> subscriptions_;
    // Posted work checks it is still alive.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace Corvale
