// The process-wide registry of data sets by id: strong references, one lock
// over the whole map, a later registration of the same id replacing the
// earlier one.

#include <unordered_map>

#include "datasets/DataSet.hpp"

namespace DataSets {

namespace {

using Registry = Support::Synchronized<std::unordered_map<Support::UUID, std::shared_ptr<DataSet>>>;

Registry& registry() {
    static Registry shared;
    return shared;
}

} // namespace

void DataSet::registerDataSet(const std::shared_ptr<DataSet>& dataSet) {
    if (!dataSet) return;
    const auto key = dataSet->id.read();
    registry().withLock([&](auto& map) { map.insert_or_assign(key, dataSet); });
}

std::shared_ptr<DataSet> DataSet::registered(const std::optional<Support::UUID>& id) {
    if (!id) return nullptr;
    return registry().withLock([&](const auto& map) -> std::shared_ptr<DataSet> {
        const auto found = map.find(*id);
        return found == map.end() ? nullptr : found->second;
    });
}

} // namespace DataSets
