// The JSON (keyed coding) and keyed-archive forms of a fit parameter.
#include <cmath>
#include <exception>

#include "NumericalMethods/fitting/ParameterInfo+Coding.hpp"
#include "Support/core/coding/JSONDecoder.hpp"
#include "Support/core/coding/JSONEncoder.hpp"
#include "Support/documents/KeyedArchiver.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"

namespace NumericalMethods {

// The keys must match those in decode. Values written with encodeOrNil are the optional ones, and
// decode reads them with decodeIfPresent.
void ParameterInfo::encode(Support::Encoder& encoder) const {
    auto c = encoder.keyedContainer();
    c.encode("uuid", uuid());
    c.encode("value", value());
    c.encode("fixed", fixed());
    c.encode("limited", limited());
    c.encode("limits", limits());
    c.encodeOrNil("tiedToUUID", tiedToUUID());
    c.encode("tieFactor", tieFactor());
    c.encodeOrNil("step", step());
    c.encodeOrNil("relStep", relStep());
    c.encodeOrNil("maxStep", maxStep());
    c.encode("side", side());
    c.encodeOrNil("name", name());
}

namespace {

// A stored bound list of any length as the lower and upper entry: missing
// entries take their default (inactive, 0), entries beyond the second are not kept.
template <typename T>
std::array<T, 2> storedPair(const std::vector<T>& list) {
    // The braces set both entries to false or 0 before copying, so {5} becomes {5, 0} and {1, 2,
    // 3} becomes {1, 2}.
    std::array<T, 2> pair{};
    for (size_t i = 0; i < 2 && i < list.size(); ++i) pair[i] = list[i];
    return pair;
}

} // namespace

// Builds a parameter from its keyed form. The prototype supplies only the empty object to fill;
// none of its values are read here.
std::shared_ptr<ParameterInfo> ParameterInfo::decode(const Support::Decoder& decoder,
                                                     const ParameterInfo* prototype) {
    auto p = prototype ? prototype->makeEmpty() : std::make_shared<ParameterInfo>();
    const auto c = decoder.keyedContainer();
    // Without a stored uuid the new object keeps the one it was created with.
    if (auto uuid = c.decodeIfPresent<Support::UUID>("uuid")) p->setUuid(*uuid);
    p->setValue(c.decode<double>("value"));
    p->setFixed(c.decode<bool>("fixed"));
    p->setLimited(storedPair(c.decode<std::vector<bool>>("limited")));
    p->setLimits(storedPair(c.decode<std::vector<double>>("limits")));
    p->setTiedToUUID(c.decodeIfPresent<Support::UUID>("tiedToUUID"));
    // Another stored form holds the whole target parameter under "tiedTo". It is decoded
    // recursively and only its uuid is kept. This comes after "tiedToUUID" is read, so it wins
    // when both are present.
    if (c.contains("tiedTo") && !c.decodeNil("tiedTo")) {
        const auto target = c.withDecoder("tiedTo", [](const Support::Decoder& d) { return decode(d); });
        p->setTiedToUUID(target->uuid());
    }
    p->setTieFactor(c.decode<double>("tieFactor"));
    p->setStep(c.decodeIfPresent<double>("step"));
    p->setRelStep(c.decodeIfPresent<double>("relStep"));
    p->setMaxStep(c.decodeIfPresent<double>("maxStep"));
    p->setSide(c.decode<Side>("side"));
    p->setName(c.decodeIfPresent<std::string>("name"));
    return p;
}

// A failed encoding is reported as no value; standard exceptions do not reach the caller.
std::optional<std::string> ParameterInfo::json() const {
    try {
        Support::JSONEncoder encoder;
        encoder.dateEncodingStrategy = Support::DateCodingStrategy::millisecondsSince1970;
        return encoder.encode(*this);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// No text gives a null pointer. Unlike json, nothing is caught here, so an error raised while
// parsing or decoding reaches the caller.
std::shared_ptr<ParameterInfo> ParameterInfo::fromJSON(const std::optional<std::string>& json,
                                                       const ParameterInfo* prototype) {
    if (!json) return nullptr;
    const Support::CodingValue root = Support::JSONDecoder::parse(*json);
    const Support::CodingOptions options;
    const auto decoded = decode(Support::Decoder(root, options));
    auto p = prototype ? prototype->makeEmpty() : std::make_shared<ParameterInfo>();
    // The decoded values pass through update instead of being decoded straight into the new
    // object, so p receives just what update takes over.
    p->update(*decoded);
    return p;
}

namespace {

// The class name written for the archived object; the reading functions below do not compare it.
const std::string className = "NumericalMethods.ParameterInfo";

// Serves both the flags and the limits: the element type selects the CodingValue that is built,
// and archivedPair tests that kind when reading.
Support::CodingValue numberList(const auto& values) {
    Support::CodingValue::Array list;
    for (auto v : values) list.emplace_back(v);
    return Support::CodingValue(std::move(list));
}

std::optional<Support::UUID> archivedUUID(const Support::KeyedArchiveObject& object) {
    if (object.isNull()) return std::nullopt;
    const auto bytes = object.decodeObject("NS.uuidbytes");
    if (bytes.isNull()) return std::nullopt;
    const Support::Data data = bytes.data();
    // std::copy has no bound of its own, so the length must be checked before the bytes go into
    // the fixed array.
    if (data.size() != 16) return std::nullopt;
    Support::UUID::Bytes raw{};
    std::copy(data.begin(), data.end(), raw.begin());
    return Support::UUID(raw);
}

// The elements of an archived list when they are all of the expected kind.
// A list of booleans or of numbers as stored; nothing when the object is no such list.
template <typename T>
std::optional<std::array<T, 2>> archivedPair(const Support::KeyedArchiveObject& object) {
    // One element of the wrong kind rejects the whole list, even beyond the second place: for
    // flags, true followed by the number 1 yields nothing, and the caller then uses its default
    // pair. Numbers may be stored as real, signed or unsigned.
    if (object.isNull()) return std::nullopt;
    try {
        std::vector<T> list;
        for (const auto& element : object.arrayElements()) {
            const auto kind = element.plainValue().kind();
            if constexpr (std::is_same_v<T, bool>) {
                if (kind != Support::CodingValue::Kind::boolean) return std::nullopt;
                list.push_back(element.boolean());
            } else {
                if (kind != Support::CodingValue::Kind::real && kind != Support::CodingValue::Kind::integer &&
                    kind != Support::CodingValue::Kind::unsignedInteger)
                    return std::nullopt;
                list.push_back(element.number());
            }
        }
        return storedPair(list);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void readArchivedObject(ParameterInfo& p, const Support::KeyedArchiveObject& object);

} // namespace

// Writes the parameter as the root object of a keyed archive. Its own uuid and name are not
// written, so a parameter read back keeps those it was created with, whereas the JSON form carries
// both.
std::vector<uint8_t> ParameterInfo::keyedArchive() const {
    Support::KeyedArchiver archiver;
    auto object = archiver.makeObject(className);
    object.encode("value", value());
    object.encode("fixed", fixed());
    object.encodeObject("limited", numberList(limited()));
    object.encodeObject("limits", numberList(limits()));
    if (const auto tie = tiedToUUID()) {
        // The tie is stored in the form of Foundation's NSUUID, as raw bytes under "NS.uuidbytes",
        // which archivedUUID reads back.
        auto uuid = archiver.makeObject("NSUUID");
        const auto& bytes = tie->bytes();
        uuid.encodeObject("NS.uuidbytes", Support::CodingValue(Support::Data(std::vector<uint8_t>(bytes.begin(), bytes.end()))));
        object.encodeObject("tiedToUUID", uuid);
    } else {
        // An explicit null records that there is no tie; archivedUUID turns a null object into no
        // value.
        object.encodeObject("tiedToUUID", Support::CodingValue());
    }
    object.encode("tieFactor", tieFactor());
    // The three step settings are left out when unset, because a plain double has no way to
    // express absence. The reader asks containsValue before it decodes them.
    if (const auto s = step()) object.encode("step", *s);
    if (const auto s = relStep()) object.encode("relStep", *s);
    if (const auto s = maxStep()) object.encode("maxStep", *s);
    object.encode("side", static_cast<int64_t>(Support::rawValue(side())));
    archiver.setRootObject(object);
    return archiver.encodedData();
}

namespace {

// Fills an existing parameter, so both entry points below can share it and choose for themselves
// how the object is made.
void readArchivedObject(ParameterInfo& p, const Support::KeyedArchiveObject& object) {
    p.setValue(object.decodeDouble("value"));
    p.setFixed(object.decodeBool("fixed"));
    // A missing or unusable list falls back to inactive limits, and the bounds below to 0, so
    // these two fields do not make the reading fail.
    p.setLimited(archivedPair<bool>(object.decodeObject("limited")).value_or(std::array<bool, 2>{false, false}));
    p.setLimits(archivedPair<double>(object.decodeObject("limits")).value_or(std::array<double, 2>{0, 0}));
    // The tie as it is written now; archives of older versions carry the
    // target parameter itself under "tiedTo".
    p.setTiedToUUID(archivedUUID(object.decodeObject("tiedToUUID")));
    const auto target = object.decodeObject("tiedTo");
    if (!target.isNull()) {
        ParameterInfo older;
        readArchivedObject(older, target);
        p.setTiedToUUID(older.uuid());
    }
    p.setTieFactor(object.decodeDouble("tieFactor"));
    if (object.containsValue("step")) p.setStep(object.decodeDouble("step"));
    if (object.containsValue("relStep")) p.setRelStep(object.decodeDouble("relStep"));
    if (object.containsValue("maxStep")) p.setMaxStep(object.decodeDouble("maxStep"));
    // A stored number that matches no Side becomes oneSidedAutomatic.
    p.setSide(Support::fromRaw<ParameterInfo::Side>(object.decodeInteger("side"))
                  .value_or(ParameterInfo::Side::oneSidedAutomatic));
    // A factor that reads as 0 becomes 1, so a 0 written by keyedArchive does not survive the
    // round trip. The JSON path has no such step.
    if (p.tieFactor() == 0) p.setTieFactor(1.0);
}

} // namespace

// Fills the new object directly, without the update step of fromJSON. Errors are not caught here
// either.
std::shared_ptr<ParameterInfo> ParameterInfo::fromKeyedArchive(const std::vector<uint8_t>& archive,
                                                               const ParameterInfo* prototype) {
    const Support::KeyedUnarchiver unarchiver(archive);
    auto p = prototype ? prototype->makeEmpty() : std::make_shared<ParameterInfo>();
    readArchivedObject(*p, unarchiver.rootObject());
    return p;
}

// For a caller that already holds the archived object, for example one nested in a larger archive;
// it always creates a plain ParameterInfo.
std::shared_ptr<ParameterInfo> ParameterInfo::fromArchivedObject(const Support::KeyedArchiveObject& object) {
    auto p = std::make_shared<ParameterInfo>();
    readArchivedObject(*p, object);
    return p;
}

} // namespace NumericalMethods
