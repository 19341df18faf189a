#pragma once
// Reads the keyed archives that older versions of the application wrote of
// accelerator data, auxiliary channels, lines, line shapes, shape clusters,
// shape parameters and bulges. One unarchiver reads one archive: it resolves each
// archived class name through its own name table (the readers' runtime names
// from the start; the legacy names of nested objects once the reader of their
// parent has run, as the readers register them), builds each archived object
// once however often it is referenced, and reads as absent whatever it cannot
// use: unknown classes, objects of another kind, a reference back into an
// object still being read, nesting deeper than `maximumDepth` and reads past
// the archive's budget. Only a byte string that is no keyed archive at all is
// an error (Support::DecodingError, from the constructor).
//
//   DovArerevid::LegacyUnarchiver archive(bytes);
//   if (auto line = archive.root<DovArerevid::LineArchivable>()) use(line->line());

#include <any>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Support/documents/KeyedUnarchiver.hpp"

namespace DovArerevid {

// The kinds of archived object the legacy readers know.
enum class LegacyClass {
    accelerator,
    auxiliary,
    lineAtGain,
    line,
    lineShapeCluster,
    lineShape,
    shapeInfo,
    waveform,
    lineType,
    lineDynode,
    bulge,
};

class LegacyUnarchiver {
  public:
    using Object = Support::KeyedArchiveObject;

    // Objects nested deeper than this read as absent.
    static constexpr size_t maximumDepth = 32;

    explicit LegacyUnarchiver(std::span<const uint8_t> bytes);

    // The root object when its class resolves to the reader's class.
    template <typename Archivable> std::optional<Archivable> root() { return object<Archivable>(root_); }

    // The archive's root object, whatever its class.
    const Object& rootObject() const { return root_; }

    // The class an archived class name stands for in this archive so far.
    std::optional<LegacyClass> classOf(const Object& object) const;
    void registerClass(std::string_view name, LegacyClass kind) { names_[std::string(name)] = kind; }

    // The reader of an archived object whose class resolves to the reader's
    // class; built on the first request, the same reader after that.
    template <typename Archivable> std::optional<Archivable> object(const Object& object) {
        if (object.isNull() || classOf(object) != Archivable::legacyClass) return std::nullopt;
        const void* identity = &object.plainValue();
        if (auto built = built_.find(identity); built != built_.end()) {
            if (const auto* reader = std::any_cast<Archivable>(&built->second)) return *reader;
            return std::nullopt;
        }
        if (open_.contains(identity) || open_.size() >= maximumDepth || !spend(1)) return std::nullopt;
        open_.insert(identity);
        std::optional<Archivable> made;
        try {
            made.emplace(*this, object);
        } catch (const std::exception&) {
            // A reference that leaves the object table, say: the object is unusable.
        }
        open_.erase(identity);
        if (!made) return std::nullopt;
        built_.emplace(identity, *made);
        return made;
    }
    // The member under the key as a reader of that class.
    template <typename Archivable> std::optional<Archivable> member(const Object& owner, std::string_view key) {
        const auto found = memberObject(owner, key);
        if (!found) return std::nullopt;
        return object<Archivable>(*found);
    }

    // The coder's reads: scalars give 0 or false when absent or unusable.
    static double decodeDouble(const Object& object, std::string_view key);
    static float decodeFloat(const Object& object, std::string_view key);
    static int64_t decodeInteger(const Object& object, std::string_view key);
    static bool decodeBool(const Object& object, std::string_view key);
    // The member object; none when absent, null or not an object reference.
    static std::optional<Object> memberObject(const Object& object, std::string_view key);
    // The elements of an array member; none when it is no array or the
    // archive's budget is spent.
    std::optional<std::vector<Object>> elements(const Object& object, std::string_view key);
    std::optional<std::vector<Object>> elements(const Object& array);
    // A number object (an NSNumber or a plain number, not a Boolean) as a Double.
    static std::optional<double> number(const Object& object);
    // An array member all of whose elements are numbers of the type.
    std::optional<std::vector<double>> doubles(const Object& object, std::string_view key);
    std::optional<std::vector<float>> floats(const Object& object, std::string_view key);
    std::optional<std::vector<int64_t>> integers(const Object& object, std::string_view key);
    std::optional<std::vector<bool>> booleans(const Object& object, std::string_view key);
    std::optional<std::vector<std::vector<float>>> floatLists(const Object& object, std::string_view key);

    // Takes `count` from the archive's budget of element reads.
    bool spend(size_t count);

  private:
    Support::KeyedUnarchiver archive_;
    Object root_;
    std::map<std::string, LegacyClass, std::less<>> names_;
    std::map<const void*, std::any> built_;
    std::set<const void*> open_;
    size_t budget_;
};

} // namespace DovArerevid
