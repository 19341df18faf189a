#pragma once
// What every chemistry catalog kind is: the catalog header (CatalogProperties),
// its keyed form by the kind's rows (CatalogCoding.hpp), its copy, the
// process-wide state of the kind and the shared operations on one catalog
// (TypeCatalog.hpp), mixed into the kind as `class Kind : public Catalog<Kind>`.
// The kind states only what is its own: its further values, its rows, its
// texts and its loading.

#include <memory>
#include <optional>
#include <string>

#include "Chemistry/catalogs/TypeCatalog.hpp"

namespace Chemistry {

template <typename Kind>
class Catalog : public CatalogProperties {
public:
    using Operations = TypeCatalog<Kind>;

    // The kind's indexes and directory, made on first use.
    static CatalogState& state() {
        static CatalogState shared{std::string(Kind::typeName)};
        return shared;
    }

    // A fresh catalog with this one's values (Kind::copyFrom).
    std::shared_ptr<Kind> copy() const {
        auto made = fresh();
        made->copyFrom(self());
        return made;
    }

    void encode(Support::Encoder& encoder) const { CatalogCoding<Kind>::encode(self(), encoder); }
    static std::shared_ptr<Kind> decode(const Support::Decoder& decoder) { return CatalogCoding<Kind>::decode(decoder); }

    void archive(const CatalogPath& path) const { Operations::archive(self(), path); }
    static std::shared_ptr<Kind> unarchive(const CatalogPath& path) { return Operations::unarchive(path); }
    void save(const std::optional<std::string>& producer, bool archive) {
        Operations::save(static_cast<Kind&>(*this), producer, archive);
    }
    static void deleteCatalog(const Kind* catalog, bool archive) { Operations::deleteCatalog(catalog, archive); }

protected:
    Catalog() = default;

private:
    const Kind& self() const { return static_cast<const Kind&>(*this); }
    static std::shared_ptr<Kind> fresh() {
        if constexpr (requires { Kind::blank(); })
            return Kind::blank();
        else
            return std::make_shared<Kind>();
    }
};

} // namespace Chemistry
