#pragma once
// A definition container (a frame's item list, the type, state and converter
// dictionaries) that knows which revision of its contents it holds. Decoding
// keeps the frame it compiled for a set of definitions by their revisions, so
// finding it again takes no look-up by name and no comparison of contents.
//
// A revision is a number never handed out twice in the process: equal
// revisions mean equal contents. Every access that could change the contents
// (any non-const member: `operator[]`, `push_back`, `insert_or_assign`, a
// mutable iterator...) gives the container a new revision when it is made; a
// copy keeps its source's revision, a moved-from container gets a new one.
// Write through a reference or iterator only before the next decoding that
// uses the container; a reference kept across a decoding and written later
// is not seen. Mutating it through a reference to the standard container
// beneath bypasses the revision and is not supported.
//
//   PacketItemTypes types = PacketStore::typesDictionary(instrument);
//   const auto before = types.revision();
//   types["UINT16"].size = 16; // types.revision() != before

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace PacketDecoder {

// A process-wide new revision number.
inline uint64_t nextDefinitionRevision() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <typename Container>
class RevisedContainer : public Container {
public:
    using Container::Container;
    RevisedContainer() = default;
    RevisedContainer(const Container& contents) : Container(contents) {}
    RevisedContainer(Container&& contents) : Container(std::move(contents)) {}
    RevisedContainer(const RevisedContainer&) = default;
    RevisedContainer(RevisedContainer&& other) noexcept
        : Container(std::move(static_cast<Container&>(other))), revision_(other.revision_) {
        other.revision_ = nextDefinitionRevision();
    }
    RevisedContainer& operator=(const RevisedContainer& other) {
        Container::operator=(other);
        revision_ = other.revision_;
        return *this;
    }
    RevisedContainer& operator=(RevisedContainer&& other) noexcept {
        Container::operator=(std::move(static_cast<Container&>(other)));
        revision_ = other.revision_;
        other.revision_ = nextDefinitionRevision();
        return *this;
    }
    template <typename Other>
        requires(!std::is_same_v<std::remove_cvref_t<Other>, RevisedContainer>)
    RevisedContainer& operator=(Other&& contents) {
        Container::operator=(std::forward<Other>(contents));
        touch();
        return *this;
    }

    RevisedContainer& operator=(std::initializer_list<typename Container::value_type> contents) {
        Container::operator=(contents);
        touch();
        return *this;
    }

    uint64_t revision() const { return revision_; }

    // Read-only access, unchanged.
    auto begin() const { return Container::begin(); }
    auto end() const { return Container::end(); }
    auto rbegin() const { return Container::rbegin(); }
    auto rend() const { return Container::rend(); }
    template <typename... A> decltype(auto) operator[](A&&... a) const { return Container::operator[](std::forward<A>(a)...); }
    template <typename... A> decltype(auto) at(A&&... a) const { return Container::at(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) find(A&&... a) const { return Container::find(std::forward<A>(a)...); }
    decltype(auto) front() const { return Container::front(); }
    decltype(auto) back() const { return Container::back(); }
    decltype(auto) data() const { return Container::data(); }

    // Access that may change the contents: a new revision.
    auto begin() { return touch(), Container::begin(); }
    auto end() { return touch(), Container::end(); }
    auto rbegin() { return touch(), Container::rbegin(); }
    auto rend() { return touch(), Container::rend(); }
    template <typename... A> decltype(auto) operator[](A&&... a) { return touch(), Container::operator[](std::forward<A>(a)...); }
    template <typename... A> decltype(auto) at(A&&... a) { return touch(), Container::at(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) find(A&&... a) { return touch(), Container::find(std::forward<A>(a)...); }
    decltype(auto) front() { return touch(), Container::front(); }
    decltype(auto) back() { return touch(), Container::back(); }
    template <typename... A> decltype(auto) push_back(A&&... a) { return touch(), Container::push_back(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) emplace_back(A&&... a) { return touch(), Container::emplace_back(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) pop_back(A&&... a) { return touch(), Container::pop_back(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) insert(A&&... a) { return touch(), Container::insert(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) insert_or_assign(A&&... a) { return touch(), Container::insert_or_assign(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) emplace(A&&... a) { return touch(), Container::emplace(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) try_emplace(A&&... a) { return touch(), Container::try_emplace(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) erase(A&&... a) { return touch(), Container::erase(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) extract(A&&... a) { return touch(), Container::extract(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) merge(A&&... a) { return touch(), Container::merge(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) resize(A&&... a) { return touch(), Container::resize(std::forward<A>(a)...); }
    template <typename... A> decltype(auto) assign(A&&... a) { return touch(), Container::assign(std::forward<A>(a)...); }
    decltype(auto) data() { return touch(), Container::data(); }
    void clear() { touch(), Container::clear(); }
    void swap(RevisedContainer& other) {
        Container::swap(other);
        std::swap(revision_, other.revision_);
    }

private:
    void touch() { revision_ = nextDefinitionRevision(); }

    uint64_t revision_ = nextDefinitionRevision();
};

} // namespace PacketDecoder
