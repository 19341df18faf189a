// The keyed (JSON) and keyed-archive forms of a background.
#include "NumericalMethods/signal/Background.hpp"
#include "Support/core/coding/Coding.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"

namespace NumericalMethods {

// Writes from one locked snapshot, so the fields belong together even if another thread edits the
// background meanwhile, and the lock is not held while encoding. The key names are shared with
// decode and must change in both places.
void Background::encode(Support::Encoder& encoder) const {
    const State s = state();
    auto c = encoder.keyedContainer();
    c.encode("model", s.model);
    c.encode("flatModel", s.flatModel);
    c.encodeOrNil("userModelTime", s.userModelTime);
    c.encodeOrNil("userModelAmplitude", s.userModelAmplitude);
    c.encodeOrNil("tolvarModelAmplitude", s.tolvarModelAmplitude);
    c.encodeOrNil("tolvarModelKnots", s.tolvarModelKnots);
    c.encode("tolvarTau", s.tolvarTau);
    c.encode("tolvarLambda", s.tolvarLambda);
}

// Reads the keys that encode writes. The four scalars go through decode, while the arrays go
// through decodeIfPresent and may be absent.
std::shared_ptr<Background> Background::decode(const Support::Decoder& decoder) {
    const auto c = decoder.keyedContainer();
    auto b = std::make_shared<Background>();
    State s;
    s.model = c.decode<BackgroundModel>("model");
    s.flatModel = c.decode<float>("flatModel");
    s.userModelTime = c.decodeIfPresent<Floats>("userModelTime");
    s.userModelAmplitude = c.decodeIfPresent<Floats>("userModelAmplitude");
    s.tolvarModelAmplitude = c.decodeIfPresent<Floats>("tolvarModelAmplitude");
    s.tolvarModelKnots = c.decodeIfPresent<Floats>("tolvarModelKnots");
    s.tolvarTau = c.decode<float>("tolvarTau");
    s.tolvarLambda = c.decode<float>("tolvarLambda");
    // No lock is needed here, because the new object is not yet visible to another thread.
    b->state_ = std::move(s);
    return b;
}

namespace {

// Widening float to double is exact, so the cast back in archivedNumbers restores the same value.
Support::CodingValue numbers(const Background::Floats& values) {
    Support::CodingValue::Array list;
    for (float v : values) list.emplace_back(static_cast<double>(v));
    return Support::CodingValue(std::move(list));
}

// All or nothing: a null object, one element that is not a number, or a standard exception while
// reading yields no array, never a shortened one. An empty archived array stays an empty array,
// which differs from an absent one.
std::optional<Background::Floats> archivedNumbers(const Support::KeyedArchiveObject& object) {
    if (object.isNull()) return std::nullopt;
    try {
        Background::Floats values;
        for (const auto& element : object.arrayElements()) {
            // The kind is checked before number() is called; whole numbers are accepted beside
            // reals and converted to float.
            const auto kind = element.plainValue().kind();
            if (kind != Support::CodingValue::Kind::real && kind != Support::CodingValue::Kind::integer &&
                kind != Support::CodingValue::Kind::unsignedInteger)
                return std::nullopt;
            values.push_back(static_cast<float>(element.number()));
        }
        return values;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// Builds the archive from one locked snapshot. Optional arrays get a key only when they are set,
// so an absent array is told from an empty one by the missing key.
std::vector<uint8_t> Background::keyedArchive() const {
    const State s = state();
    Support::KeyedArchiver archiver;
    auto object = archiver.makeObject("NumericalMethods.Background");
    // The enumerator's number is what gets stored, so the values 0 to 3 are part of the archive
    // format and must not be renumbered.
    object.encode("model1", static_cast<int64_t>(s.model));
    object.encodeFloat("flatModel", s.flatModel);
    if (s.userModelTime) object.encodeObject("userModelTime", numbers(*s.userModelTime));
    if (s.userModelAmplitude) object.encodeObject("userModelAmplitude", numbers(*s.userModelAmplitude));
    if (s.tolvarModelAmplitude) object.encodeObject("tolvarModelAmplitude", numbers(*s.tolvarModelAmplitude));
    if (s.tolvarModelKnots) object.encodeObject("tolvarModelKnots", numbers(*s.tolvarModelKnots));
    object.encodeFloat("tolvarTau", s.tolvarTau);
    object.encodeFloat("tolvarLambda", s.tolvarLambda);
    archiver.setRootObject(object);
    return archiver.encodedData();
}

// Rebuilds a background from an archive, collecting everything in a local State that starts from
// the defaults. The object is made only at the end, so an exception on the way leaves no
// half-filled background.
std::shared_ptr<Background> Background::fromKeyedArchive(const std::vector<uint8_t>& archive) {
    const Support::KeyedUnarchiver unarchiver(archive);
    const auto object = unarchiver.rootObject();
    State s;
    const int64_t m = object.decodeInteger("model1");
    // The range is checked before the cast because only 0 to 3 name a model; another number leads
    // to the one-byte form.
    if (m >= 0 && m <= 3) {
        s.model = static_cast<BackgroundModel>(m);
    } else {
        // Older archives keep the model as a one-byte data object under "model".
        const auto legacy = object.decodeObject("model");
        if (!legacy.isNull() && legacy.plainValue().kind() == Support::CodingValue::Kind::data) {
            const auto bytes = legacy.data();
            // A byte of 2 gives userAssigned. An empty data object or a byte above 3 leaves the
            // default, flat.
            if (!bytes.empty() && bytes[0] <= 3) s.model = static_cast<BackgroundModel>(bytes[0]);
        }
    }
    // Written as 32-bit reals; archives of older versions hold 64-bit ones.
    s.flatModel = static_cast<float>(object.decodeDouble("flatModel"));
    s.tolvarTau = static_cast<float>(object.decodeDouble("tolvarTau"));
    s.tolvarLambda = static_cast<float>(object.decodeDouble("tolvarLambda"));
    // Each array is recovered on its own: a malformed one is left unset and the other fields still
    // load.
    s.userModelTime = archivedNumbers(object.decodeObject("userModelTime"));
    s.userModelAmplitude = archivedNumbers(object.decodeObject("userModelAmplitude"));
    s.tolvarModelAmplitude = archivedNumbers(object.decodeObject("tolvarModelAmplitude"));
    s.tolvarModelKnots = archivedNumbers(object.decodeObject("tolvarModelKnots"));
    auto b = std::make_shared<Background>();
    b->state_ = std::move(s);
    return b;
}

} // namespace NumericalMethods
