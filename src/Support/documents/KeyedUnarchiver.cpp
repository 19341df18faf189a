/*
 * Parses a property list once, checks the archive's outer entries and then hands out light
 * handles, each a shared pointer to the parsed table plus an index into it. The handles read
 * members on demand and follow references through resolve, which checks the range, so later calls
 * can index the table directly. Because they share ownership, handles remain valid after the
 * KeyedUnarchiver is gone. The typed readers convert one object at a time, while value() expands
 * everything reachable from an object, with limits on depth, cycles and total work.
 */
#include "Support/documents/KeyedUnarchiver.hpp"

#include <cmath>

#include "Support/core/coding/DecodingError.hpp"
#include "Support/documents/PropertyListSerialization.hpp"

namespace Support {

// `objects` and `top` point into `archive`, so a table must not be copied or changed once they are
// set. It is built behind a shared_ptr and then held as const, which keeps it in place.
struct KeyedArchiveObject::Table {
    CodingValue archive; // the whole property list
    const CodingValue::Array* objects = nullptr;
    const CodingValue::Dictionary* top = nullptr;
};

namespace {

// Marked noreturn so that functions with a result can end in this call without a return statement.
[[noreturn]] void corrupted(const std::string& reason, CodingPath path = {}) {
    throw DecodingError::dataCorrupted({std::move(path), "The data isn’t in the keyed archive format. " + reason});
}

} // namespace

// All outer entries are checked before `table_` is set, so the other methods can use `objects` and
// `top` without testing them. "$version" only has to be an integer; its number is not compared.
KeyedUnarchiver::KeyedUnarchiver(std::span<const uint8_t> bytes) {
    auto table = std::make_shared<KeyedArchiveObject::Table>();
    table->archive = PropertyListSerialization::value(bytes);
    const CodingValue& archive = table->archive;
    const CodingValue* archiver = archive.find("$archiver");
    if (!archiver || archiver->kind() != CodingValue::Kind::string || archiver->string() != "NSKeyedArchiver")
        corrupted("No \"$archiver\".");
    const CodingValue* version = archive.find("$version");
    if (!version || version->kind() != CodingValue::Kind::integer) corrupted("No \"$version\".");
    const CodingValue* objects = archive.find("$objects");
    // An empty table is refused because index 0 must exist: it serves as the null object, also for
    // members that are missing.
    if (!objects || objects->kind() != CodingValue::Kind::array || objects->array().empty())
        corrupted("No \"$objects\".");
    const CodingValue* top = archive.find("$top");
    if (!top || top->kind() != CodingValue::Kind::dictionary) corrupted("No \"$top\".");
    table->objects = &objects->array();
    table->top = &top->dictionary();
    table_ = std::move(table);
}

// A key absent from "$top" gives nullopt, but one that is present and unusable throws. With three
// table entries, UID 2 is accepted and UID 3 is corrupt.
std::optional<KeyedArchiveObject> KeyedUnarchiver::topObject(std::string_view key) const {
    const CodingValue* reference = table_->top->find(key);
    if (!reference) return std::nullopt;
    if (reference->kind() != CodingValue::Kind::uid || reference->uid().value >= table_->objects->size())
        corrupted("Bad \"$top\" reference.");
    return KeyedArchiveObject(table_, reference->uid().value);
}

KeyedArchiveObject KeyedUnarchiver::rootObject() const {
    if (auto root = topObject("root")) return *root;
    corrupted("No root object.");
}

Data KeyedUnarchiver::unarchivedData(std::span<const uint8_t> bytes) {
    const KeyedUnarchiver archive(bytes);
    const KeyedArchiveObject root = archive.rootObject();
    // The root may be the bytes themselves, as KeyedArchiver writes them, or an object of a data
    // class that keeps them under "NS.data". Any other class is refused, even if it has such a
    // member.
    if (root.plainValue().kind() == CodingValue::Kind::data) return root.plainValue().data();
    if (root.className() == "NSMutableData" || root.className() == "NSData") return root.data();
    corrupted("The root object is not data.");
}

// The index needs no check here: handles are made only after a range check or with index 0.
const CodingValue& KeyedArchiveObject::plainValue() const { return (*table_->objects)[index_]; }

const CodingValue* KeyedArchiveObject::member(std::string_view key) const {
    // Null has no members, whatever entry 0 holds, so lookups on it report the key as missing.
    if (isNull()) return nullptr;
    return plainValue().find(key);
}

KeyedArchiveObject KeyedArchiveObject::resolve(const CodingValue& reference) const {
    if (reference.kind() != CodingValue::Kind::uid) typeMismatch("object reference");
    if (reference.uid().value >= table_->objects->size()) corrupted("Object reference out of range.");
    return KeyedArchiveObject(table_, reference.uid().value);
}

void KeyedArchiveObject::typeMismatch(std::string_view expected) const {
    // Finding the class name can itself throw: if the class record has no "$classname", the caller
    // gets dataCorrupted in place of this mismatch.
    const std::string found = className().empty() ? std::string(CodingValue::kindDescription(plainValue().kind()))
                                                  : "an object of class " + className();
    throw DecodingError::typeMismatch(std::string(expected),
                                      {{}, "Expected " + std::string(expected) + " but found " + found + " instead."});
}

// Follows "$class" to the class record and reads the name there. No usable "$class" reference
// gives an empty string, but a record without a name is corrupt.
std::string KeyedArchiveObject::className() const {
    const CodingValue* reference = member("$class");
    if (!reference || reference->kind() != CodingValue::Kind::uid) return {};
    const KeyedArchiveObject record = resolve(*reference);
    const CodingValue* name = record.member("$classname");
    if (!name || name->kind() != CodingValue::Kind::string) corrupted("Class record without \"$classname\".");
    return name->string();
}

// More lenient than className: a missing "$classes" list gives an empty result, and names that are
// not strings are skipped.
std::vector<std::string> KeyedArchiveObject::classes() const {
    std::vector<std::string> names;
    const CodingValue* reference = member("$class");
    if (!reference || reference->kind() != CodingValue::Kind::uid) return names;
    const CodingValue* list = resolve(*reference).member("$classes");
    if (list && list->kind() == CodingValue::Kind::array)
        for (const auto& name : list->array())
            if (name.kind() == CodingValue::Kind::string) names.push_back(name.string());
    return names;
}

const CodingValue::Dictionary& KeyedArchiveObject::members(std::string_view expected) const {
    // `expected` is only the type name for the error message; the class of the object is not
    // examined.
    if (isNull() || plainValue().kind() != CodingValue::Kind::dictionary) typeMismatch(expected);
    return plainValue().dictionary();
}

std::string KeyedArchiveObject::string() const {
    const CodingValue& value = plainValue();
    // Null has to be excluded first, because entry 0 is normally the string "$null" and would
    // otherwise be returned as text.
    if (!isNull() && value.kind() == CodingValue::Kind::string) return value.string();
    // String objects with a class keep their text in an inline "NS.string" member.
    if (const CodingValue* text = member("NS.string"); text && text->kind() == CodingValue::Kind::string)
        return text->string();
    typeMismatch("String");
}

double KeyedArchiveObject::number() const {
    const CodingValue& value = plainValue();
    if (value.isNumber()) return value.numberAsDouble();
    if (value.kind() == CodingValue::Kind::boolean) return value.boolean() ? 1 : 0;
    typeMismatch("Double");
}

int64_t KeyedArchiveObject::integer() const {
    const CodingValue& value = plainValue();
    if (value.kind() == CodingValue::Kind::integer) return value.integer();
    if (value.kind() == CodingValue::Kind::boolean) return value.boolean() ? 1 : 0;
    // The bound lies just under 2^63, about 9.223e18, so the cast cannot overflow; NaN and the
    // infinities fail the comparison and end as a mismatch. The fraction is cut off: 2.9 gives 2
    // and -2.9 gives -2.
    if (value.kind() == CodingValue::Kind::real && std::fabs(value.real()) < 9.2e18) return int64_t(value.real());
    typeMismatch("Int");
}

bool KeyedArchiveObject::boolean() const {
    const CodingValue& value = plainValue();
    if (value.kind() == CodingValue::Kind::boolean) return value.boolean();
    if (value.isNumber()) return value.numberAsDouble() != 0;
    typeMismatch("Bool");
}

Data KeyedArchiveObject::data() const {
    // "NS.data" may refer to another object holding the bytes; the chain is
    // followed without recursion, and one that comes back on itself is corrupt.
    KeyedArchiveObject object = *this;
    // One flag per table entry, so the loop ends after at most as many steps as the table has
    // entries.
    std::vector<bool> visited(table_->objects->size());
    for (;;) {
        const CodingValue& value = object.plainValue();
        if (value.kind() == CodingValue::Kind::data) return value.data();
        const CodingValue* bytes = object.member("NS.data");
        if (!bytes) break;
        if (bytes->kind() == CodingValue::Kind::data) return bytes->data();
        // Anything but bytes or a reference ends the search. The error then describes the object
        // the call began with, not the last one in the chain.
        if (bytes->kind() != CodingValue::Kind::uid) break;
        // The entry is marked before moving on, so even a reference to itself is caught. With 3
        // referring to 5 and 5 back to 3, both are marked and the return to 3 throws.
        visited[object.index_] = true;
        object = object.resolve(*bytes);
        if (visited[object.index_]) corrupted("An object contains itself.");
    }
    typeMismatch("Data");
}

Date KeyedArchiveObject::date() const {
    // The class form with seconds in "NS.time" is tried first, then a date stored directly as a
    // table entry.
    if (const CodingValue* time = member("NS.time"); time && time->isNumber()) return Date(time->numberAsDouble());
    if (plainValue().kind() == CodingValue::Kind::date) return plainValue().date();
    typeMismatch("Date");
}

std::vector<KeyedArchiveObject> KeyedArchiveObject::arrayElements() const {
    const CodingValue* references = members("Array").find("NS.objects");
    // Objects are judged by shape, not class name, which lets sets through as well. "NS.keys" must
    // be absent because a dictionary also has "NS.objects" and would otherwise pass as a list of
    // its values.
    if (!references || references->kind() != CodingValue::Kind::array || member("NS.keys")) typeMismatch("Array");
    std::vector<KeyedArchiveObject> elements;
    elements.reserve(references->array().size());
    for (const auto& reference : references->array()) elements.push_back(resolve(reference));
    return elements;
}

std::vector<std::pair<KeyedArchiveObject, KeyedArchiveObject>> KeyedArchiveObject::dictionaryEntries() const {
    const auto& object = members("Dictionary");
    const CodingValue* keys = object.find("NS.keys");
    const CodingValue* values = object.find("NS.objects");
    if (!keys || !values || keys->kind() != CodingValue::Kind::array || values->kind() != CodingValue::Kind::array)
        typeMismatch("Dictionary");
    // Keys and values are paired by position, so unequal counts leave no valid pairing and would
    // make the loop below read past the shorter array.
    if (keys->array().size() != values->array().size()) corrupted("Dictionary with unequal key and value counts.");
    std::vector<std::pair<KeyedArchiveObject, KeyedArchiveObject>> entries;
    entries.reserve(keys->array().size());
    for (size_t i = 0; i < keys->array().size(); ++i)
        entries.emplace_back(resolve(keys->array()[i]), resolve(values->array()[i]));
    return entries;
}

// Tells a missing member from a stored 0 or false, which the decode functions return alike.
bool KeyedArchiveObject::containsValue(std::string_view key) const { return member(key) != nullptr; }

Data KeyedArchiveObject::decodeBytes(std::string_view key) const {
    const CodingValue* value = member(key);
    if (!value) return {};
    if (value->kind() == CodingValue::Kind::data) return value->data();
    // Referenced bytes go through data(), which also follows further "NS.data" references and
    // detects cycles.
    if (value->kind() == CodingValue::Kind::uid) return resolve(*value).data();
    throw DecodingError::typeMismatch("Data", {{CodingKey(key)}, "Expected bytes for key \"" + std::string(key) + "\"."});
}

// Accepts the number inline or as a reference to a number entry, which integer() then reads under
// the same rules. A missing key gives 0, whereas a member of another kind throws with the key in
// its coding path.
int64_t KeyedArchiveObject::decodeInteger(std::string_view key) const {
    const CodingValue* value = member(key);
    if (!value) return 0;
    if (value->kind() == CodingValue::Kind::integer) return value->integer();
    if (value->kind() == CodingValue::Kind::boolean) return value->boolean();
    if (value->kind() == CodingValue::Kind::real && std::fabs(value->real()) < 9.2e18) return int64_t(value->real());
    if (value->kind() == CodingValue::Kind::uid) return resolve(*value).integer();
    throw DecodingError::typeMismatch("Int", {{CodingKey(key)}, "Expected an integer for key \"" + std::string(key) + "\"."});
}

double KeyedArchiveObject::decodeDouble(std::string_view key) const {
    const CodingValue* value = member(key);
    if (!value) return 0;
    if (value->isNumber()) return value->numberAsDouble();
    if (value->kind() == CodingValue::Kind::boolean) return value->boolean();
    if (value->kind() == CodingValue::Kind::uid) return resolve(*value).number();
    throw DecodingError::typeMismatch("Double", {{CodingKey(key)}, "Expected a number for key \"" + std::string(key) + "\"."});
}

bool KeyedArchiveObject::decodeBool(std::string_view key) const {
    const CodingValue* value = member(key);
    if (!value) return false;
    if (value->kind() == CodingValue::Kind::boolean) return value->boolean();
    // Any number other than zero counts as true, so 0.5 is true.
    if (value->isNumber()) return value->numberAsDouble() != 0;
    if (value->kind() == CodingValue::Kind::uid) return resolve(*value).boolean();
    throw DecodingError::typeMismatch("Bool", {{CodingKey(key)}, "Expected a Boolean for key \"" + std::string(key) + "\"."});
}

KeyedArchiveObject KeyedArchiveObject::decodeObject(std::string_view key) const {
    const CodingValue* value = member(key);
    // A missing member becomes a handle on entry 0. The caller can test isNull(); calling string()
    // on it at once throws a mismatch.
    if (!value) return KeyedArchiveObject(table_, 0);
    if (value->kind() != CodingValue::Kind::uid)
        throw DecodingError::typeMismatch(
            "object reference", {{CodingKey(key)}, "Expected an object for key \"" + std::string(key) + "\"."});
    return resolve(*value);
}

// Lists keys in stored order without "$class", which belongs to the archive format. Null and plain
// values give an empty list.
std::vector<std::string> KeyedArchiveObject::memberKeys() const {
    std::vector<std::string> keys;
    if (isNull() || plainValue().kind() != CodingValue::Kind::dictionary) return keys;
    for (const auto& [key, value] : plainValue().dictionary())
        if (key != "$class") keys.push_back(key);
    return keys;
}

CodingValue KeyedArchiveObject::value() const {
    std::vector<bool> open(table_->objects->size());
    // Objects referenced from many places are copied each time; a budget keeps
    // an archive of shared objects from expanding without end.
    size_t budget = 64 * table_->objects->size() + 1024;
    return valueAt(0, open, budget);
}

// Expands one object and, recursively, what it refers to. `open` and `budget` are shared by the
// whole expansion: the first marks the objects on the path from the root, the second counts down
// across all branches.
CodingValue KeyedArchiveObject::valueAt(size_t depth, std::vector<bool>& open, size_t& budget) const {
    if (isNull()) return CodingValue();
    if (depth > PropertyListSerialization::maximumDepth) corrupted("Too deeply nested objects.");
    // The test comes before the decrement, so a budget of n admits n objects and the next one
    // throws. Null returned earlier and costs nothing.
    if (budget-- == 0) corrupted("Too many objects.");
    const CodingValue& value = plainValue();
    if (value.kind() != CodingValue::Kind::dictionary) return value;
    // Only an object still being expanded is a cycle. Two members referring to the same object are
    // fine, because its flag is cleared when the first expansion ends.
    if (open[index_]) corrupted("An object contains itself.");
    open[index_] = true;
    CodingValue result;
    const auto& object = value.dictionary();
    const auto isList = [](const CodingValue* v) { return v && v->kind() == CodingValue::Kind::array; };
    // Dictionaries are tested before arrays because both have "NS.objects"; in the other order
    // arrayElements would reject them for their "NS.keys".
    if (isList(object.find("NS.keys")) && isList(object.find("NS.objects"))) {
        CodingValue::Dictionary dictionary;
        // Keys are read with string(), so a dictionary with keys of another type throws a
        // mismatch.
        for (const auto& [key, element] : dictionaryEntries())
            dictionary.append(key.string(), element.valueAt(depth + 1, open, budget));
        result = CodingValue(std::move(dictionary));
    } else if (isList(object.find("NS.objects"))) {
        CodingValue::Array array;
        for (const auto& element : arrayElements()) array.push_back(element.valueAt(depth + 1, open, budget));
        result = CodingValue(std::move(array));
    } else if (const CodingValue* time = object.find("NS.time"); time && time->isNumber()) {
        result = CodingValue(Date(time->numberAsDouble()));
    } else if (const CodingValue* text = object.find("NS.string"); text && text->kind() == CodingValue::Kind::string) {
        result = *text;
    } else if (object.contains("NS.data")) {
        // data() follows its references with its own cycle check and does not draw on the budget.
        result = CodingValue(data());
    } else {
        CodingValue::Dictionary members;
        for (const auto& [key, member] : object) {
            if (key == "$class") continue;
            // References are expanded in place and inline members kept as they are. An object of
            // class "T" with an inline "version" of 2.0 and a reference "name" to "x" becomes
            // {"version": 2.0, "name": "x", "$classname": "T"}.
            members.append(key, member.kind() == CodingValue::Kind::uid ? resolve(member).valueAt(depth + 1, open, budget)
                                                                          : member);
        }
        members.append("$classname", className());
        result = CodingValue(std::move(members));
    }
    // Cleared so that the same object can be expanded again elsewhere in the tree. An exception
    // skips this, which does no harm because `open` is dropped with the failed call.
    open[index_] = false;
    return result;
}

} // namespace Support
