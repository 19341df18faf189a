#pragma once
// One parameter of a least-squares fit: its value (the start value for a
// fitter), whether it is held fixed, optional bounds, an optional tie to
// another parameter, finite-difference settings and how it is shown. The same
// object is shared by a fit set-up, the editor that shows it and the fitter
// that reads it, so every property is guarded by the object's own lock, and
// changes of the shown properties are announced to observers by key.
//
// Held by std::shared_ptr. Subclasses (line-shape parameters elsewhere) add
// no fields; they override `makeEmpty()` so that copying and decoding create
// their own type.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/core/values/Enumeration.hpp"
#include "Support/formatting/NumberFormatter.hpp"
#include "Support/core/values/UUID.hpp"

namespace Support {
class Encoder;
class Decoder;
class KeyedArchiveObject;
} // namespace Support

namespace NumericalMethods {

class ParameterInfo : public std::enable_shared_from_this<ParameterInfo> {
public:
    // Which finite difference the fitter takes for this parameter.
    enum class Side : int64_t { oneSidedAutomatic = 0, leftSided = 1, twoSided = 2, rightSided = -1 };

    // Turns numbers into display text and back; shared, not copied, by copies.
    using Formatter = Support::NumberFormatter;

    // The designated initializer's arguments; what a caller leaves out keeps
    // the default.
    struct Arguments {
        double value = 0;
        bool fixed = false;
        std::array<bool, 2> limited{false, false};
        std::array<double, 2> limits{0, 0};
        std::shared_ptr<const ParameterInfo> tiedTo{};
        double tieFactor = 1.0;
        std::optional<double> step{};
        std::optional<double> relStep{};
        std::optional<double> maxStep{};
        Side side = Side::oneSidedAutomatic;
        std::optional<std::string> name{};
        std::shared_ptr<const Formatter> formatter{};
    };

    // Observers receive the key that changed ("value", "limits1Formatted", ...)
    // on the thread that made the change. The observation ends when the token
    // is destroyed.
    using Observer = std::function<void(std::string_view key)>;
    class ObservationToken {
    public:
        ObservationToken() = default;
        ObservationToken(std::weak_ptr<ParameterInfo> owner, uint64_t id) : owner_(std::move(owner)), id_(id) {}
        ObservationToken(ObservationToken&& other) noexcept { *this = std::move(other); }
        ObservationToken& operator=(ObservationToken&& other) noexcept;
        ObservationToken(const ObservationToken&) = delete;
        ObservationToken& operator=(const ObservationToken&) = delete;
        ~ObservationToken() { cancel(); }
        void cancel();

    private:
        std::weak_ptr<ParameterInfo> owner_;
        uint64_t id_ = 0;
    };

    // A default parameter with a new random uuid.
    ParameterInfo();
    virtual ~ParameterInfo() = default;
    ParameterInfo(const ParameterInfo&) = delete;
    ParameterInfo& operator=(const ParameterInfo&) = delete;

    static std::shared_ptr<ParameterInfo> make() { return std::make_shared<ParameterInfo>(); }
    // The designated initializer: a new uuid, the tie to `tiedTo`'s uuid, no
    // minStep, tiedToIndex -1, everything else as given.
    static std::shared_ptr<ParameterInfo> make(const Arguments& arguments);

    // An empty instance of this object's own class (the class hook for copies
    // and decoding).
    virtual std::shared_ptr<ParameterInfo> makeEmpty() const { return std::make_shared<ParameterInfo>(); }

    Support::UUID uuid() const;
    void setUuid(const Support::UUID& uuid);
    std::optional<std::string> name() const;
    void setName(std::optional<std::string> name);
    double value() const;
    void setValue(double value);
    bool fixed() const;
    void setFixed(bool fixed);
    std::array<bool, 2> limited() const;
    void setLimited(std::array<bool, 2> limited);
    std::array<double, 2> limits() const;
    void setLimits(std::array<double, 2> limits);
    // Not announced: the system's own code sets ties silently.
    std::optional<Support::UUID> tiedToUUID() const;
    void setTiedToUUID(std::optional<Support::UUID> uuid);
    double tieFactor() const;
    void setTieFactor(double factor);
    int64_t tiedToIndex() const;
    void setTiedToIndex(int64_t index);
    std::optional<double> maxStep() const;
    void setMaxStep(std::optional<double> step);
    std::optional<double> minStep() const;
    void setMinStep(std::optional<double> step);
    std::optional<double> step() const;
    void setStep(std::optional<double> step);
    std::optional<double> relStep() const;
    void setRelStep(std::optional<double> step);
    Side side() const;
    void setSide(Side side);
    std::shared_ptr<const Formatter> formatter() const;
    void setFormatter(std::shared_ptr<const Formatter> formatter);

    // Element views of the bounds; writes replace the whole list.
    bool limited0() const { return limited()[0]; }
    bool limited1() const { return limited()[1]; }
    void setLimited0(bool on);
    void setLimited1(bool on);
    double limits0() const { return limits()[0]; }
    double limits1() const { return limits()[1]; }
    void setLimits0(double bound);
    void setLimits1(double bound);

    // Text forms: the formatter's text, else the shortest round-trip decimal.
    // Writing parses with the formatter, else as a plain decimal number; text
    // that is neither stores 0.
    std::string valueFormatted() const;
    void setValueFormatted(std::string_view text);
    std::string limits0Formatted() const;
    void setLimits0Formatted(std::string_view text);
    std::string limits1Formatted() const;
    void setLimits1Formatted(std::string_view text);

    // Makes this parameter a copy of `other` (uuid included; minStep and
    // tiedToIndex are not copied; the formatter object is shared).
    virtual void update(const ParameterInfo& other);
    // A new parameter of this object's class equal to this one, same uuid.
    std::shared_ptr<ParameterInfo> copy() const;

    // Whether the value and the active bounds are consistent (fixed parameters
    // always are).
    bool isSound() const;

    ObservationToken observe(Observer observer);

    // Structured coding (the JSON form).
    void encode(Support::Encoder& encoder) const;
    // Decodes into a new instance of `prototype`'s class (ParameterInfo when
    // none is given). Throws the decoder's error.
    static std::shared_ptr<ParameterInfo> decode(const Support::Decoder& decoder,
                                                 const ParameterInfo* prototype = nullptr);
    // The JSON text, or nothing when encoding fails (non-finite numbers).
    std::optional<std::string> json() const;
    // Nothing for absent text; a new parameter of `prototype`'s class
    // otherwise; throws the decoder's error for text that does not decode.
    static std::shared_ptr<ParameterInfo> fromJSON(const std::optional<std::string>& json,
                                                   const ParameterInfo* prototype = nullptr);

    // Keyed archive (secure coding) as a binary property list, and back.
    std::vector<uint8_t> keyedArchive() const;
    static std::shared_ptr<ParameterInfo> fromKeyedArchive(const std::vector<uint8_t>& archive,
                                                           const ParameterInfo* prototype = nullptr);
    // One parameter object inside a larger archive (the fit parameters of an archived waveform).
    static std::shared_ptr<ParameterInfo> fromArchivedObject(const Support::KeyedArchiveObject& object);

private:
    template <typename T>
    void set(T& field, T value, std::initializer_list<std::string_view> keys);
    void announce(std::initializer_list<std::string_view> keys) const;
    void removeObserver(uint64_t id);

    mutable std::mutex mutex_;
    Support::UUID uuid_;
    std::optional<std::string> name_;
    double value_ = 0;
    bool fixed_ = false;
    std::array<bool, 2> limited_{false, false};
    std::array<double, 2> limits_{0, 0};
    std::optional<Support::UUID> tiedToUUID_;
    double tieFactor_ = 1.0;
    int64_t tiedToIndex_ = -1;
    std::optional<double> maxStep_;
    std::optional<double> minStep_;
    std::optional<double> step_;
    std::optional<double> relStep_;
    Side side_ = Side::oneSidedAutomatic;
    std::shared_ptr<const Formatter> formatter_;

    mutable std::mutex observersMutex_;
    std::vector<std::pair<uint64_t, std::shared_ptr<Observer>>> observers_;
    uint64_t nextObserverId_ = 1;
};

} // namespace NumericalMethods

template <>
struct Support::EnumTable<NumericalMethods::ParameterInfo::Side> {
    using Side = NumericalMethods::ParameterInfo::Side;
    static constexpr std::array<EnumEntry<Side, int64_t>, 4> entries{{
        {Side::oneSidedAutomatic, 0, "One-sided automatic derivative"},
        {Side::leftSided, 1, "Left-side derivative"},
        {Side::twoSided, 2, "Two-sided derivative"},
        {Side::rightSided, -1, "Right-sided derivative"},
    }};
};
