/*
 * Creates, copies and stores clusters, and gives each one its identity. A new cluster draws a
 * random clusterID, while decoding and the make overload with values then replace the whole set of
 * persisted fields in one step. A stored form without a uuid gets one computed from its id by
 * SHA-1, so equal ids lead to equal clusters. Progress and the status subject belong to the single
 * object and are neither copied nor encoded.
 */
#include "DovArerevid/shapes/LineShapeCluster.hpp"

#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "DovArerevid/lines/Line.hpp"
#include "Support/core/concurrency/Progress.hpp"

namespace DovArerevid {

namespace {

int64_t randomClusterID() {
    // One engine per thread, seeded once, so concurrent constructors share no generator state and
    // need no lock.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<int64_t> distribution(0, std::numeric_limits<int64_t>::max() - 1);
    return distribution(engine);
}

// SHA-1 of a short message (the name-based UUID's digest).
std::array<uint8_t, 20> sha1(const std::vector<uint8_t>& message) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::vector<uint8_t> data = message;
    const uint64_t bits = uint64_t(message.size()) * 8;
    // Padding fills up to 8 bytes short of a block, and the bit length takes those 8, highest byte
    // first. The name for id 7 has 18 bytes, with the namespace 34; the marker and 21 zeros make
    // 56, then the length 272 completes 64.
    data.push_back(0x80);
    while (data.size() % 64 != 56)
        data.push_back(0);
    for (int i = 7; i >= 0; --i)
        data.push_back(uint8_t(bits >> (i * 8)));
    // n must lie between 1 and 31, as a shift by 32 is undefined; the calls use 1, 5 and 30.
    auto rotl = [](uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    for (size_t chunk = 0; chunk < data.size(); chunk += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(data[chunk + 4 * i]) << 24 | uint32_t(data[chunk + 4 * i + 1]) << 16 |
                   uint32_t(data[chunk + 4 * i + 2]) << 8 | uint32_t(data[chunk + 4 * i + 3]);
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20)
                f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40)
                f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60)
                f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else
                f = b ^ c ^ d, k = 0xCA62C1D6;
            const uint32_t t = rotl(a, 5) + f + e + k + w[i];
            // The order matters: each variable takes its neighbour's old value before that
            // neighbour is overwritten.
            e = d, d = c, c = rotl(b, 30), b = a, a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::array<uint8_t, 20> digest{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[size_t(4 * i + j)] = uint8_t(h[i] >> (24 - 8 * j));
    return digest;
}

} // namespace

Support::UUID LineShapeCluster::uuidForClusterID(int64_t clusterID) {
    // A version 5 UUID in the OID namespace of the name "LineShapeCluster.<id>".
    static constexpr Support::UUID::Bytes oidNamespace{0x6b, 0xa7, 0xb8, 0x12, 0x9d, 0xad, 0x11, 0xd1,
                                                       0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    // Prefix, namespace and decimal form must stay as they are, or clusters stored without a uuid
    // would decode to another identity.
    const std::string name = "LineShapeCluster." + std::to_string(clusterID);
    std::vector<uint8_t> message(oidNamespace.begin(), oidNamespace.end());
    message.insert(message.end(), name.begin(), name.end());
    const auto digest = sha1(message);
    Support::UUID::Bytes bytes{};
    // Only the first 16 of the 20 digest bytes fit into a UUID.
    std::memcpy(bytes.data(), digest.data(), bytes.size());
    // The high four bits become the version 5, so 0xAB turns into 0x5B.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x50);
    // The top two bits become the variant 10, so 0xFF turns into 0xBF.
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    return Support::UUID(bytes);
}

LineShapeCluster::LineShapeCluster()
    : processingStatusSubject_(std::make_shared<Support::Subject<LineShapeProcessingStatus>>()) {
    box_.modifyAll([](Fields& f) {
        f.progress = Support::Progress::make(-1);
        f.values.clusterID = randomClusterID();
    });
}

std::shared_ptr<LineShapeCluster> LineShapeCluster::make() { return std::make_shared<LineShapeCluster>(); }

std::shared_ptr<LineShapeCluster> LineShapeCluster::make(Values values) {
    auto cluster = make();
    // Replaces the random clusterID and the uuid too, so the caller's values must carry the wanted
    // identity.
    cluster->box_.set<&Fields::values>(std::move(values));
    return cluster;
}

// The uuid is copied along with the rest, so the copy compares equal to its source and hashes the
// same.
void LineShapeCluster::copy(const LineShapeCluster& other) {
    if (&other == this) return;
    box_.set<&Fields::values>(other.values());
}

std::shared_ptr<LineShapeCluster> LineShapeCluster::copy() const {
    auto cluster = make();
    cluster->copy(*this);
    return cluster;
}

void LineShapeCluster::encode(Support::Encoder& encoder) const {
    // One snapshot is encoded, so a concurrent setter cannot mix old and new fields.
    const Values v = values();
    auto c = encoder.keyedContainer();
    c.encode("uuid", v.uuid);
    c.encode("id", v.clusterID);
    c.encode("linesUUID", v.linesUUID);
    c.encode("shapeModelWithUser", v.shapeModel);
    c.encode("massRange", v.massRange);
    c.encode("clusterFitChi2", v.clusterFitChi2);
    c.encode("isFitted", v.isFitted);
}

std::shared_ptr<LineShapeCluster> LineShapeCluster::decode(const Support::Decoder& decoder) {
    auto c = decoder.keyedContainer();
    Values v;
    // The id has to be read first, since the uuid may be derived from it.
    c.decode("id", v.clusterID);
    const auto uuid = c.decodeIfPresent<Support::UUID>("uuid");
    v.uuid = uuid ? *uuid : uuidForClusterID(v.clusterID);
    c.decodeIfPresent("linesUUID", v.linesUUID);
    if (auto compat = c.decodeIfPresent<Chemistry::LineShapeModelCompat>("shapeModel"))
        v.shapeModel = Chemistry::LineShapeModel::fromCompat(*compat);
    else
        c.decode("shapeModelWithUser", v.shapeModel);
    c.decode("massRange", v.massRange);
    c.decode("clusterFitChi2", v.clusterFitChi2);
    c.decode("isFitted", v.isFitted);
    if (auto lines = c.decodeIfPresent<std::vector<std::shared_ptr<Line>>>("lines")) {
        // When whole lines are stored, their ids replace those read from "linesUUID" instead of
        // being appended, which avoids duplicates.
        v.linesUUID.clear();
        for (const auto& line : *lines)
            v.linesUUID.push_back(line->id());
    }
    auto cluster = std::make_shared<LineShapeCluster>();
    cluster->box_.set<&Fields::values>(std::move(v));
    return cluster;
}

} // namespace DovArerevid
