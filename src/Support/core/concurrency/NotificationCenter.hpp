#pragma once
// The process-wide notification centre: a poster names the notification,
// gives its sender and a user-information dictionary, and every observer of
// that name (and of that sender, or of any sender) runs synchronously on the
// posting thread before post() returns. Observers may be added and removed
// from any thread; an observer may post, but must not wait for another thread
// that posts.
//
//   auto token = Support::NotificationCenter::defaultCenter().addObserver(
//       "com.tarvik.Spectrometer.SpectrometerDidChange", nullptr,
//       [](const Support::Notification& n) { ... });

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Support {

struct Notification {
    std::string name;
    std::shared_ptr<const void> object; // the sender, or none
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    // Removes its observer when destroyed.
    class Token {
    public:
        Token() = default;
        Token(Token&&) noexcept = default;
        Token& operator=(Token&&) noexcept = default;
        ~Token() { cancel(); }
        void cancel() {
            if (auto center = center_.lock()) center->remove(id_);
            center_.reset();
        }

    private:
        friend class NotificationCenter;
        Token(std::weak_ptr<NotificationCenter> center, uint64_t id) : center_(std::move(center)), id_(id) {}
        std::weak_ptr<NotificationCenter> center_;
        uint64_t id_ = 0;
    };

    static NotificationCenter& defaultCenter() {
        static const std::shared_ptr<NotificationCenter> center(new NotificationCenter());
        return *center;
    }
    static std::shared_ptr<NotificationCenter> make() { return std::shared_ptr<NotificationCenter>(new NotificationCenter()); }

    // `object` null observes every sender.
    [[nodiscard]] Token addObserver(std::string name, std::shared_ptr<const void> object, Observer observer) {
        std::scoped_lock lock(mutex_);
        const uint64_t id = ++lastID_;
        entries_.push_back({id, std::move(name), std::move(object), std::make_shared<Observer>(std::move(observer))});
        return Token(self_, id);
    }

    void post(const Notification& notification) {
        std::vector<std::shared_ptr<Observer>> matching;
        {
            std::scoped_lock lock(mutex_);
            for (const auto& entry : entries_)
                if (entry.name == notification.name && (!entry.object || entry.object == notification.object))
                    matching.push_back(entry.observer);
        }
        for (const auto& observer : matching) (*observer)(notification);
    }

private:
    struct Entry {
        uint64_t id;
        std::string name;
        std::shared_ptr<const void> object;
        std::shared_ptr<Observer> observer;
    };

    NotificationCenter() = default;
    void remove(uint64_t id) {
        std::scoped_lock lock(mutex_);
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }

    std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t lastID_ = 0;
    std::shared_ptr<NotificationCenter> self_{this, [](NotificationCenter*) {}};
};

} // namespace Support
