/*
 * Keeps one fit parameter readable and changeable from several threads and tells observers which
 * properties changed. Getters return a copy taken under mutex_, while the setters share one path
 * that stores the field under that lock, releases it and then calls the observers with the
 * affected keys. The observer list has its own lock, and tokens refer back to the parameter
 * weakly, so an observation does not prolong its life. Text forms, element setters and
 * whole-object copying are built on these getters and setters and so announce in the same way.
 */
#include "NumericalMethods/fitting/ParameterInfo.hpp"

#include <charconv>

#include "NumericalMethods/DoubleDescription.hpp"

namespace NumericalMethods {

namespace {

// A plain, locale-independent decimal number filling the whole text.
double parsePlainNumber(std::string_view text) {
    // std::from_chars does not accept a leading plus sign, so it is dropped here: "+1.5" gives
    // 1.5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 0;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "1.5 mm" stops at the space and gives 0, as does a
    // number outside the range of double.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return 0;
    return value;
}

} // namespace

// Ends the observation this token holds before taking over the other one. Clearing the other id
// leaves that token empty, so its destructor does not remove the observer that was just handed
// over. The move constructor relies on this too, starting from id 0, where cancel does nothing.
ParameterInfo::ObservationToken& ParameterInfo::ObservationToken::operator=(ObservationToken&& other) noexcept {
    if (this != &other) {
        cancel();
        owner_ = std::move(other.owner_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void ParameterInfo::ObservationToken::cancel() {
    // Id 0 marks an empty token; real ids start at 1.
    if (id_ == 0) return;
    // The parameter may already be gone, in which case its observer list went with it and there is
    // nothing to remove.
    if (auto owner = owner_.lock()) owner->removeObserver(id_);
    id_ = 0;
}

ParameterInfo::ParameterInfo() = default;

// Fills the fields directly, without locks or announcements, because no other thread or observer
// can know the new object yet.
std::shared_ptr<ParameterInfo> ParameterInfo::make(const Arguments& a) {
    auto p = std::make_shared<ParameterInfo>();
    p->value_ = a.value;
    p->fixed_ = a.fixed;
    p->limited_ = a.limited;
    p->limits_ = a.limits;
    // Only the uuid of the tied parameter is kept, so the tie does not keep that object alive.
    if (a.tiedTo) p->tiedToUUID_ = a.tiedTo->uuid();
    p->tieFactor_ = a.tieFactor;
    p->step_ = a.step;
    p->relStep_ = a.relStep;
    p->maxStep_ = a.maxStep;
    p->side_ = a.side;
    p->name_ = a.name;
    p->formatter_ = a.formatter;
    return p;
}

// Stores the value and announces it even when it equals the old one. The inner scope must end
// before announce: std::mutex is not recursive, so an observer that calls a getter would otherwise
// block on the lock held by its own thread.
template <typename T>
void ParameterInfo::set(T& field, T value, std::initializer_list<std::string_view> keys) {
    {
        std::scoped_lock lock(mutex_);
        field = std::move(value);
    }
    announce(keys);
}

void ParameterInfo::announce(std::initializer_list<std::string_view> keys) const {
    // An empty key list is how a setter stores silently, as for the uuid, the tie and the step
    // sizes.
    if (keys.size() == 0) return;
    std::vector<std::shared_ptr<Observer>> observers;
    {
        // The list is copied under the lock and called outside it, so observers may register or
        // cancel during a call. The shared pointers keep each function alive, which also means
        // that one removed meanwhile can still be called in this round.
        std::scoped_lock lock(observersMutex_);
        for (const auto& entry : observers_) observers.push_back(entry.second);
    }
    for (const auto& observer : observers)
        for (auto key : keys) (*observer)(key);
}

// The parameter must be held by a shared_ptr, since the token finds its way back through
// weak_from_this. Ids only count up, so an old token cannot remove a later observer. Dropping the
// returned token ends the observation at once.
ParameterInfo::ObservationToken ParameterInfo::observe(Observer observer) {
    std::scoped_lock lock(observersMutex_);
    const uint64_t id = nextObserverId_++;
    observers_.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
    return ObservationToken(weak_from_this(), id);
}

void ParameterInfo::removeObserver(uint64_t id) {
    std::scoped_lock lock(observersMutex_);
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

// Keys whose observers hear of a change, following the declared dependencies
// (limits → limits0 → limits0Formatted, value → valueFormatted).
#define VALUE_KEYS {"value", "valueFormatted"}
#define LIMITED_KEYS {"limited", "limited0", "limited1"}
// The formatted texts are derived from the bounds, so their keys go out with every change of the
// list, even if only one bound differs.
#define LIMITS_KEYS {"limits", "limits0", "limits1", "limits0Formatted", "limits1Formatted"}

Support::UUID ParameterInfo::uuid() const { std::scoped_lock lock(mutex_); return uuid_; }
void ParameterInfo::setUuid(const Support::UUID& uuid) { set(uuid_, uuid, {}); }
std::optional<std::string> ParameterInfo::name() const { std::scoped_lock lock(mutex_); return name_; }
void ParameterInfo::setName(std::optional<std::string> name) { set(name_, std::move(name), {"name"}); }
double ParameterInfo::value() const { std::scoped_lock lock(mutex_); return value_; }
void ParameterInfo::setValue(double value) { set(value_, value, VALUE_KEYS); }
bool ParameterInfo::fixed() const { std::scoped_lock lock(mutex_); return fixed_; }
void ParameterInfo::setFixed(bool fixed) { set(fixed_, fixed, {"fixed"}); }
std::array<bool, 2> ParameterInfo::limited() const { std::scoped_lock lock(mutex_); return limited_; }
void ParameterInfo::setLimited(std::array<bool, 2> limited) { set(limited_, limited, LIMITED_KEYS); }
std::array<double, 2> ParameterInfo::limits() const { std::scoped_lock lock(mutex_); return limits_; }
void ParameterInfo::setLimits(std::array<double, 2> limits) { set(limits_, limits, LIMITS_KEYS); }
std::optional<Support::UUID> ParameterInfo::tiedToUUID() const { std::scoped_lock lock(mutex_); return tiedToUUID_; }
void ParameterInfo::setTiedToUUID(std::optional<Support::UUID> uuid) { set(tiedToUUID_, uuid, {}); }
double ParameterInfo::tieFactor() const { std::scoped_lock lock(mutex_); return tieFactor_; }
void ParameterInfo::setTieFactor(double factor) { set(tieFactor_, factor, {"tieFactor"}); }
int64_t ParameterInfo::tiedToIndex() const { std::scoped_lock lock(mutex_); return tiedToIndex_; }
void ParameterInfo::setTiedToIndex(int64_t index) { set(tiedToIndex_, index, {}); }
std::optional<double> ParameterInfo::maxStep() const { std::scoped_lock lock(mutex_); return maxStep_; }
void ParameterInfo::setMaxStep(std::optional<double> step) { set(maxStep_, step, {}); }
std::optional<double> ParameterInfo::minStep() const { std::scoped_lock lock(mutex_); return minStep_; }
void ParameterInfo::setMinStep(std::optional<double> step) { set(minStep_, step, {}); }
std::optional<double> ParameterInfo::step() const { std::scoped_lock lock(mutex_); return step_; }
void ParameterInfo::setStep(std::optional<double> step) { set(step_, step, {}); }
std::optional<double> ParameterInfo::relStep() const { std::scoped_lock lock(mutex_); return relStep_; }
void ParameterInfo::setRelStep(std::optional<double> step) { set(relStep_, step, {}); }
ParameterInfo::Side ParameterInfo::side() const { std::scoped_lock lock(mutex_); return side_; }
void ParameterInfo::setSide(Side side) { set(side_, side, {"side"}); }
// The caller shares ownership and can go on using the formatter after another thread has replaced
// it.
std::shared_ptr<const ParameterInfo::Formatter> ParameterInfo::formatter() const {
    std::scoped_lock lock(mutex_);
    return formatter_;
}
void ParameterInfo::setFormatter(std::shared_ptr<const Formatter> formatter) {
    set(formatter_, std::move(formatter), {"formatter", "valueFormatted", "limits0Formatted", "limits1Formatted"});
}

// Goes through the list setter, so the keys of both flags are announced: turning on the first of
// {false, true} stores {true, true}.
void ParameterInfo::setLimited0(bool on) {
    auto list = limited();
    list[0] = on;
    setLimited(list);
}
void ParameterInfo::setLimited1(bool on) {
    auto list = limited();
    list[1] = on;
    setLimited(list);
}
void ParameterInfo::setLimits0(double bound) {
    auto list = limits();
    list[0] = bound;
    setLimits(list);
}
void ParameterInfo::setLimits1(double bound) {
    auto list = limits();
    list[1] = bound;
    setLimits(list);
}

namespace {
// Falls back to the plain decimal both without a formatter and when the formatter yields no text.
std::string formatted(const std::shared_ptr<const ParameterInfo::Formatter>& formatter, double number) {
    if (formatter)
        if (auto text = formatter->string(number)) return *text;
    return doubleDescription(number);
}
// Text the formatter rejects gets a second try as a plain number before it becomes 0.
double parsed(const std::shared_ptr<const ParameterInfo::Formatter>& formatter, std::string_view text) {
    if (formatter)
        if (auto number = formatter->number(text)) return *number;
    return parsePlainNumber(text);
}
} // namespace

std::string ParameterInfo::valueFormatted() const { return formatted(formatter(), value()); }
void ParameterInfo::setValueFormatted(std::string_view text) { setValue(parsed(formatter(), text)); }
std::string ParameterInfo::limits0Formatted() const { return formatted(formatter(), limits0()); }
void ParameterInfo::setLimits0Formatted(std::string_view text) { setLimits0(parsed(formatter(), text)); }
std::string ParameterInfo::limits1Formatted() const { return formatted(formatter(), limits1()); }
void ParameterInfo::setLimits1Formatted(std::string_view text) { setLimits1(parsed(formatter(), text)); }

// Each value is read under the other object's lock, which is released before this object's lock is
// taken; the two are not held together, so two parameters updating from each other cannot
// deadlock. Setters announce as they go: an observer told of "value" still sees the old limits.
void ParameterInfo::update(const ParameterInfo& other) {
    if (&other == this) return;
    setUuid(other.uuid());
    setValue(other.value());
    setFixed(other.fixed());
    setLimited(other.limited());
    setLimits(other.limits());
    setTiedToUUID(other.tiedToUUID());
    setTieFactor(other.tieFactor());
    setStep(other.step());
    setRelStep(other.relStep());
    setMaxStep(other.maxStep());
    setSide(other.side());
    setName(other.name());
    setFormatter(other.formatter());
}

// The virtual makeEmpty picks the class, and update then replaces the fresh uuid with this one.
// Observers stay with the original.
std::shared_ptr<ParameterInfo> ParameterInfo::copy() const {
    auto copied = makeEmpty();
    copied->update(*this);
    return copied;
}

bool ParameterInfo::isSound() const {
    bool isFixed;
    std::array<bool, 2> on;
    std::array<double, 2> bounds;
    double v;
    {
        // Reads all four fields under one lock, so the checks below judge a single state and not a
        // mix of two.
        std::scoped_lock lock(mutex_);
        isFixed = fixed_;
        on = limited_;
        bounds = limits_;
        v = value_;
    }
    if (isFixed) return true;
    // Bounds count only when switched on, and equality is allowed: with both on, {0, 10} accepts
    // the value 10, while {5, 2} fails for every value.
    if (on[0] && on[1] && bounds[1] < bounds[0]) return false;
    if (on[0] && v < bounds[0]) return false;
    if (on[1] && bounds[1] < v) return false;
    return true;
}

} // namespace NumericalMethods
