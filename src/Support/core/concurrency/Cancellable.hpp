#pragma once
// The token of a subscription (Combine's AnyCancellable): cancel() ends it,
// and so does destroying the token. Move-only; cancelling twice is harmless.
// A token ends its subscription either by a function it holds, or by the
// cancel() of an object it holds weakly (a subject's subscriber entry, which
// needs nothing allocated for its token); an object already gone has nothing
// left to end.

#include <functional>
#include <memory>
#include <utility>

namespace Support {

class Cancellable {
public:
    Cancellable() = default;
    explicit Cancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    template <typename Target>
    explicit Cancellable(std::weak_ptr<Target> target)
        : target_(std::move(target)), cancelTarget_([](void* held) { static_cast<Target*>(held)->cancel(); }) {}
    Cancellable(Cancellable&& other) noexcept
        : cancel_(std::exchange(other.cancel_, nullptr)), target_(std::exchange(other.target_, {})),
          cancelTarget_(std::exchange(other.cancelTarget_, nullptr)) {}
    Cancellable& operator=(Cancellable&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
            target_ = std::exchange(other.target_, {});
            cancelTarget_ = std::exchange(other.cancelTarget_, nullptr);
        }
        return *this;
    }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;
    ~Cancellable() { cancel(); }

    void cancel() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
        if (const auto cancelTarget = std::exchange(cancelTarget_, nullptr))
            if (const auto held = std::exchange(target_, {}).lock()) cancelTarget(held.get());
    }
    // True until cancelled (or when made empty).
    bool isActive() const { return static_cast<bool>(cancel_) || cancelTarget_ != nullptr; }

private:
    std::function<void()> cancel_;
    std::weak_ptr<void> target_;
    void (*cancelTarget_)(void*) = nullptr;
};

} // namespace Support
