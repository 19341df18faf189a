#pragma once
// Keys and paths of the keyed coding layer. A CodingKey names a member of a
// keyed container ("mass") or an element of an unkeyed one (index 2, shown
// as "Index 2"); a CodingPath is the chain of keys from the top-level value
// down to the value being coded, carried by every decoding and encoding error.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Support {

class CodingKey {
public:
    CodingKey(std::string stringValue) : string_(std::move(stringValue)) {}
    CodingKey(std::string_view stringValue) : string_(stringValue) {}
    CodingKey(const char* stringValue) : string_(stringValue) {}
    static CodingKey index(int64_t index) {
        CodingKey key{std::string()};
        key.index_ = index;
        return key;
    }

    // The key's text; an index key reads "Index 2".
    std::string stringValue() const { return index_ ? "Index " + std::to_string(*index_) : string_; }
    std::optional<int64_t> intValue() const { return index_; }

    friend bool operator==(const CodingKey&, const CodingKey&) = default;

private:
    std::string string_;
    std::optional<int64_t> index_;
};

// An immutable, shared list of keys; appending makes a new path and leaves
// the old one as it was, so nested containers share their parents' keys.
class CodingPath {
public:
    CodingPath() = default;
    CodingPath(std::initializer_list<CodingKey> keys) {
        for (const auto& key : keys) *this = appending(key);
    }

    CodingPath appending(CodingKey key) const {
        CodingPath path;
        path.last_ = std::make_shared<const Node>(Node{last_, std::move(key)});
        return path;
    }
    bool empty() const { return !last_; }
    std::vector<CodingKey> keys() const {
        std::vector<CodingKey> result;
        for (const Node* node = last_.get(); node; node = node->parent.get()) result.push_back(node->key);
        return {result.rbegin(), result.rend()};
    }
    // "events.Index 2.mass"
    std::string description() const {
        std::string text;
        for (const auto& key : keys()) {
            if (!text.empty()) text += '.';
            text += key.stringValue();
        }
        return text;
    }
    friend bool operator==(const CodingPath& a, const CodingPath& b) { return a.keys() == b.keys(); }

private:
    struct Node {
        std::shared_ptr<const Node> parent;
        CodingKey key;
    };
    std::shared_ptr<const Node> last_;
};

} // namespace Support
