#pragma once
// The header every chemistry catalog has (cluster-type, composition-type and
// line-type libraries, reference libraries, targets, spectrum templates): its
// identity, name, version and revision, the stamps of its last save, its
// flags and the machine it was made on, each its own Synchronized value. Every
// access is atomic by itself; a compound change (a copy, a save) is not.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "Chemistry/catalogs/CatalogSource.hpp"
#include "Chemistry/catalogs/ChemistryInfo.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Support/core/values/Date.hpp"
#include "Support/core/values/UUID.hpp"

namespace Chemistry {

// The property wrapper of the chemistry objects.
template <typename T>
using Synchronized = Support::Synchronized<T>;

// The properties every catalog has, each its own Synchronized value.
class CatalogProperties {
public:
    CatalogProperties() = default;
    CatalogProperties(const CatalogProperties&) = delete;
    CatalogProperties& operator=(const CatalogProperties&) = delete;
    virtual ~CatalogProperties() = default;

    CatalogSource source() const { return source_.read(); }
    void setSource(CatalogSource value) { source_.write(value); }
    std::string name() const { return name_.read(); }
    void setName(std::string value) { name_.write(std::move(value)); }
    std::optional<std::string> nameIDL() const { return nameIDL_.read(); }
    void setNameIDL(std::optional<std::string> value) { nameIDL_.write(std::move(value)); }
    std::string identifier() const { return identifier_.read(); }
    void setIdentifier(std::string value) { identifier_.write(std::move(value)); }
    Support::UUID uuid() const { return uuid_.read(); }
    void setUUID(Support::UUID value) { uuid_.write(value); }
    void renewUUID() { uuid_.write(Support::UUID()); }
    float version() const { return version_.read(); }
    void setVersion(float value) { version_.write(value); }
    int64_t revision() const { return revision_.read(); }
    void setRevision(int64_t value) { revision_.write(value); }
    Support::Date lastSaved() const { return lastSaved_.read(); }
    void setLastSaved(Support::Date value) { lastSaved_.write(value); }
    std::string lastRevisedBy() const { return lastRevisedBy_.read(); }
    void setLastRevisedBy(std::string value) { lastRevisedBy_.write(std::move(value)); }
    bool privateAccess() const { return privateAccess_.read(); }
    void setPrivateAccess(bool value) { privateAccess_.write(value); }
    bool isDefault() const { return isDefault_.read(); }
    void setIsDefault(bool value) { isDefault_.write(value); }
    std::string createdOn() const { return createdOn_.read(); }
    void setCreatedOn(std::string value) { createdOn_.write(std::move(value)); }

protected:
    // Copies every common property but `source`.
    void copyCatalogProperties(const CatalogProperties& other);

private:
    Synchronized<CatalogSource> source_{CatalogSource::dataBase};
    Synchronized<std::string> name_{std::string(ChemistryInfo::untitledCatalogName)};
    Synchronized<std::optional<std::string>> nameIDL_;
    Synchronized<std::string> identifier_;
    Synchronized<Support::UUID> uuid_;
    Synchronized<float> version_{0.0f};
    Synchronized<int64_t> revision_{0};
    Synchronized<Support::Date> lastSaved_{Support::Date::now()};
    Synchronized<std::string> lastRevisedBy_;
    Synchronized<bool> privateAccess_{false};
    Synchronized<bool> isDefault_{false};
    Synchronized<std::string> createdOn_{ChemistryInfo::id()};
};

} // namespace Chemistry
