/*
 * Builds the templates that list the lines expected in a spectrum: their fixed identifiers,
 * copies, coded form and built-in contents. The formula tables are the starting point:
 * setUpDefault() turns each formula of one kind into a line type UUID and appends an item that
 * points at it. The line type comes from the cache, then the reference database, then the formula
 * itself, so setting up works without a database. make() is the common way to build a template
 * from given values, and copying() goes through it. The item list is replaced as a whole, not
 * edited in place.
 */
#include "Chemistry/samples/SpectrumTemplate.hpp"

#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Chemistry/database/ReferenceDatabase+LineTypes.hpp"
#include "Support/storage/ReferenceDatabase.hpp"

namespace Chemistry {

namespace {

// The comparison is exact, so "ice" or an unknown kind gets the empty list, which callers can loop
// over without a check. The result is a reference, so the lists, the empty one included, have to
// be static; the views point at string literals and stay valid as long as the program runs.
const std::vector<std::string_view>& formulas(const std::string& kind) {
    static const std::vector<std::string_view> none;
    static const std::vector<std::string_view> ice{
        "(H!L2!NO)H",         "(H!L2!NO)!L2!NH",    "(H!L2!NO)!L3!NH",    "(H!L2!NO)!L4!NH",    "(H!L2!NO)!L5!NH",
        "(H!L2!NO)!L6!NH",    "(H!L2!NO)!L7!NH",    "(H!L2!NO)!L8!NH",    "(H!L2!NO)!L9!NH",    "Na",
        "(H!L2!NO)Na",        "(H!L2!NO)!L2!NNa",   "(H!L2!NO)!L3!NNa",   "(H!L2!NO)!L4!NNa",   "(H!L2!NO)!L5!NNa",
        "Rh",                 "(H!L2!NO)!L2!NRh",   "(H!L2!NO)!L3!NRh",   "(H!L2!NO)!L4!NRh"};
    static const std::vector<std::string_view> robust{"H",        "!U12!NC", "!U16!NO",  "Na", "!U28!NSi",
                                                      "S",        "!U39!NK", "!U56!NFe", "Rh"};
    static const std::vector<std::string_view> silicate{"H",         "C",         "O",  "Na",  "Si",  "Fe",
                                                        "SiO!L2!N",  "SiO!L4!N",  "Rh", "RhC", "RhO", "RhSi"};
    static const std::vector<std::string_view> silicateIce{"H",  "C",        "N",        "O",  "(H!L2!NO)H", "Na",
                                                           "Si", "K",        "CO!L2!N",  "Fe", "SiO!L2!N",   "SiO!L4!N",
                                                           "Rh", "RhC",      "RhO",      "RhSi"};
    if (kind == "Ice") return ice;
    if (kind == "Robust") return robust;
    if (kind == "Silicate") return silicate;
    if (kind == "Silicate_Ice") return silicateIce;
    return none;
}

// A line type of the formula that the look-ups find: a cached one, one of the
// reference database, or this one made from the formula and cached.
Support::UUID findableLineType(std::string_view formula) {
    // Made before any look-up because its molecule and ion type are the search key; it is also the
    // fallback if nothing is found.
    LineType made = LineType::fromDescriptiveString(std::string(formula), std::nullopt, Support::IonType::cation,
                                                    std::nullopt, std::nullopt, 0.5);
    // A formula with an unknown structure or without atoms gives no usable key, so both look-ups
    // are skipped.
    if (!made.unknownStructure && !made.molecule.atoms.empty()) {
        if (auto cached = LineType::preloadedLineType(made.molecule, made.ionType, false)) return cached->uuid;
        if (const auto database = referenceDatabase()) {
            try {
                const auto stored = lineTypesWithMolecule(*database, made.molecule, made.ionType, 1);
                // The result can be absent or empty, and front() needs at least one entry.
                if (stored && !stored->empty()) {
                    // Saved before its UUID is handed out, just as a made line type is below.
                    stored->front().save();
                    return stored->front().uuid;
                }
            } catch (const std::exception&) {
                // an unreadable database leaves the made line type
            }
        }
    }
    // Reached when the formula gave no usable key, or when the cache had no match and the database
    // was absent, had no match or threw.
    made.save();
    return made.uuid;
}

} // namespace

// The parse result is dereferenced unchecked, so the text must stay a well-formed UUID.
const Support::UUID& SpectrumTemplate::defaultUUID() {
    static const Support::UUID id = *Support::UUID::parse("4B954B51-E49D-4A3B-A55D-8C95E60F88DA");
    return id;
}

// The size is part of the type: a fifth entry needs the header changed too, while removing one
// without lowering the 4 still compiles and leaves a default-constructed UUID at the end.
const std::array<Support::UUID, 4>& SpectrumTemplate::fixedUUIDs() {
    static const std::array<Support::UUID, 4> ids{*Support::UUID::parse("43F3312D-9684-4870-AECB-46DBD18D0876"),
                                                  *Support::UUID::parse("42304362-AD8A-485F-B466-D01715E313D6"),
                                                  *Support::UUID::parse("E86D7A74-CAF3-4949-8386-F9D565BF5015"),
                                                  *Support::UUID::parse("FAAF6D5C-3BDC-49B4-82A4-91CB367AADB2")};
    return ids;
}

SpectrumTemplate::SpectrumTemplate() { setVersion(formatVersion); }

std::shared_ptr<SpectrumTemplate> SpectrumTemplate::make(
    std::optional<Support::UUID> uuid, std::string name, std::string identifier, float version, int64_t revision,
    Support::Date lastSaved, std::string lastRevisedBy, std::optional<std::string> nameIDL,
    std::optional<std::string> createdOn, bool privateAccess, bool isDefault, std::optional<std::string> notes,
    std::vector<TemplateType> catalogItems) {
    auto t = std::make_shared<SpectrumTemplate>();
    // The UUID and createdOn are set only when given; otherwise the values of the fresh object
    // stay.
    if (uuid) t->setUUID(*uuid);
    if (createdOn) t->setCreatedOn(std::move(*createdOn));
    t->setName(std::move(name));
    t->setIdentifier(std::move(identifier));
    // Replaces the current format version that the constructor set, so a template made from older
    // values keeps its older version.
    t->setVersion(version);
    t->setRevision(revision);
    t->setLastSaved(lastSaved);
    t->setLastRevisedBy(std::move(lastRevisedBy));
    t->setNameIDL(std::move(nameIDL));
    t->setPrivateAccess(privateAccess);
    t->setIsDefault(isDefault);
    t->setNotes(std::move(notes));
    t->setCatalogItems(std::move(catalogItems));
    return t;
}

// The revision, save date and createdOn are carried over even when the UUID is new. The items are
// copied into a list of their own, so setting items on one template does not change the other.
std::shared_ptr<SpectrumTemplate> SpectrumTemplate::copying(const SpectrumTemplate& other, bool keepUUID) {
    return make(keepUUID ? std::optional(other.uuid()) : std::nullopt, other.name(), other.identifier(),
                other.version(), other.revision(), other.lastSaved(), other.lastRevisedBy(), other.nameIDL(),
                other.createdOn(), other.privateAccess(), other.isDefault(), other.notes(), other.catalogItems());
}

// The properties are written one after another, so a reader on another thread can meet the new
// notes together with the old items.
void SpectrumTemplate::copyFrom(const SpectrumTemplate& other) {
    if (this == &other) return;
    setSource(other.source());
    copyCatalogProperties(other);
    setNotes(other.notes());
    setCatalogItems(other.catalogItems());
}

// Ties each key to the way its value is read and written. A new property that should be stored
// needs an entry here as well as a place in make(), copying() and copyFrom(). The table is static
// because the returned span does not own it.
std::span<const CatalogField<SpectrumTemplate>> SpectrumTemplate::codingFields() {
    using F = CatalogField<SpectrumTemplate>;
    using H = HeaderKey;
    static constexpr F fields[]{
        F::header(H::uuid),          F::header(H::createdOn),   F::required(H::name),
        F::required(H::identifier),  F::required(H::version),   F::required(H::revision),
        F::required(H::lastSaved),   F::required(H::lastRevisedBy), F::header(H::nameIDL),
        F::header(H::privateAccess), F::header(H::isDefault),
        F::own<&SpectrumTemplate::notes, &SpectrumTemplate::setNotes>("notes"),
        F::own<&SpectrumTemplate::catalogItems, &SpectrumTemplate::setCatalogItems>("catalogItems"),
    };
    return fields;
}

// Gives the same list, in the same order, that setUpDefault() works through: "Robust" has nine
// formulas, so an empty template gets nine items.
const std::vector<std::string_view>& SpectrumTemplate::defaultFormulas(const std::string& kind) {
    return formulas(kind);
}

// GCC 12 takes the empty optional handed to setNameIDL for an uninitialised string.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Items already present stay, so a second call with "Robust" takes the list from nine items to
// eighteen. The UUID, revision and notes are left as they were.
void SpectrumTemplate::setUpDefault(const std::string& kind) {
    for (const auto formula : formulas(kind)) {
        TemplateType item;
        item.lineTypeUUID = findableLineType(formula);
        // The stored list is constant and may be shared with readers, so it is copied, extended
        // and put back; a reader that holds the earlier pointer keeps the shorter list.
        auto items = catalogItems();
        items.push_back(std::move(item));
        setCatalogItems(std::move(items));
    }
    setName(std::string(defaultName));
    setNameIDL(std::nullopt);
    setIdentifier(CatalogFiles::newIdentifier());
    setVersion(formatVersion);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace Chemistry
