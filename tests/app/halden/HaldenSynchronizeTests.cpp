// The synchronisation flag over the hub's check and the "currentAccount"
// setting, against the loopback server and the private keyring.

#include <condition_variable>
#include <mutex>

#include "HubTestSupport.hpp"
#include "app/models/HaldenSynchronize.hpp"

using namespace HubTests;

namespace {

// The hub's own check, counting the answers it gives.
class CountedCheck : public Corvale::DatabaseAccessCheck {
  public:
    explicit CountedCheck(std::shared_ptr<Corvale::AppHalden> hub) : hub_(std::move(hub)) {}
    void canAccessDatabase(std::function<void(bool)> answer) override {
        hub_->canAccessDatabase([this, answer = std::move(answer)](bool value) {
            answer(value);
            std::lock_guard lock(mutex_);
            ++answers_;
            changed_.notify_all();
        });
    }
    void waitForAnswers(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return answers_ >= count; });
    }

  private:
    std::shared_ptr<Corvale::AppHalden> hub_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int answers_ = 0;
};

class Synchronize : public HubTest {
  protected:
    // A flag over the "currentAccount" setting and the hub's counted check.
    std::shared_ptr<Corvale::HaldenSynchronize> follow(const std::shared_ptr<CountedCheck>& check) {
        auto flag = Corvale::HaldenSynchronize::make(std::nullopt, settings->currentAccountPublisher(), check);
        flags_.push_back(flag);
        return flag;
    }
    void TearDown() override {
        for (const auto& flag : flags_)
            flag->stopObserving();
        HubTest::TearDown();
    }

  private:
    std::vector<std::shared_ptr<Corvale::HaldenSynchronize>> flags_;
};

} // namespace

TEST_F(Synchronize, FollowsTheCurrentAccount) {
    const auto withoutPassword = serverAccount();
    const auto withPassword = serverAccount(server.password);
    const auto hub = hubWith({withoutPassword, withPassword}, withoutPassword->id());
    const auto check = std::make_shared<CountedCheck>(hub);
    const auto flag = follow(check);
    check->waitForAnswers(1); // the setting's value on subscription
    EXPECT_FALSE(flag->canSynchronize());
    EXPECT_EQ(server.requests(), 0);

    hub->setCurrentAccount(withPassword->id());
    check->waitForAnswers(2);
    EXPECT_TRUE(flag->canSynchronize());

    hub->setCurrentAccount(withoutPassword->id());
    check->waitForAnswers(3);
    EXPECT_FALSE(flag->canSynchronize());
}

TEST_F(Synchronize, TheLaterOfTwoQuickChangesStands) {
    const auto withoutPassword = serverAccount();
    const auto withPassword = serverAccount(server.password);
    const auto hub = hubWith({withoutPassword, withPassword}, withoutPassword->id());
    const auto check = std::make_shared<CountedCheck>(hub);
    const auto flag = follow(check);
    check->waitForAnswers(1);

    // The first change's check waits at the server while the second one answers.
    server.holdAnswers();
    hub->setCurrentAccount(withPassword->id());
    server.waitForTokenRequests(1);
    hub->setCurrentAccount(withoutPassword->id());
    check->waitForAnswers(2);
    EXPECT_FALSE(flag->canSynchronize());
    server.releaseAnswers();
    check->waitForAnswers(3);
    EXPECT_FALSE(flag->canSynchronize());
}
