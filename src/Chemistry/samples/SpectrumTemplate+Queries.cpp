// What the spectrum code asks a template about its expected lines, the
// upgrade of a template of an older format, and templates in lists by UUID.
#include "Chemistry/samples/SpectrumTemplate.hpp"

namespace Chemistry {

bool SpectrumTemplate::contains(const Support::UUID& lineTypeUUID) const {
    // Line types are compared by UUID alone, so a difference in their other values does not
    // matter.
    for (const auto& item : catalogItems())
        if (item.lineType().uuid == lineTypeUUID) return true;
    return false;
}

// The first item with the UUID decides; a later item with the same line type is not looked at.
std::optional<LineShapeModel> SpectrumTemplate::lineShapeModel(const std::optional<Support::UUID>& lineTypeUUID) const {
    if (!lineTypeUUID) return std::nullopt;
    for (const auto& item : catalogItems())
        if (item.lineType().uuid == *lineTypeUUID) return item.lineShapeModel;
    return std::nullopt;
}

std::optional<LineShapeModel> SpectrumTemplate::lineShapeModel(const std::optional<LineType>& lineType) const {
    if (!lineType) return std::nullopt;
    // The optional of a UUID selects the overload above, which does the search.
    return lineShapeModel(std::optional(lineType->uuid));
}

// The result is either absent or holds at least one line type, in catalog order with repeats kept,
// so callers need no test for an empty list.
std::optional<std::vector<LineType>> SpectrumTemplate::triggerLineTypes(Support::IonType ionType) const {
    if (catalogItems().empty()) return std::nullopt;
    std::vector<LineType> found;
    for (const auto& item : catalogItems()) {
        if (!item.canTrigger) continue;
        LineType lineType = item.lineType();
        if (lineType.ionType == ionType) found.push_back(std::move(lineType));
    }
    if (found.empty()) return std::nullopt;
    return found;
}

void SpectrumTemplate::upgradeVersion() {
    // The registry is reached through TemplateType and not through this template, so a template
    // that is already at upgradedVersion must leave before touching it.
    if (!(version() < upgradedVersion)) return;
    TemplateType::setLineTypeRegistry({});
    if (TemplateType::lineTypeRegistry().empty()) setVersion(formatVersion);
}

SpectrumTemplate* firstSpectrumTemplate(const std::vector<std::shared_ptr<SpectrumTemplate>>& templates,
                                        const std::optional<Support::UUID>& uuid) {
    // The returned pointer is borrowed and stays valid only while some shared_ptr owns the
    // template. Null entries in the list are skipped.
    if (!uuid) return nullptr;
    for (const auto& t : templates)
        if (t && t->uuid() == *uuid) return t.get();
    return nullptr;
}

void replaceSpectrumTemplate(std::vector<std::shared_ptr<SpectrumTemplate>>& templates,
                             const std::optional<Support::UUID>& uuid, std::shared_ptr<SpectrumTemplate> value) {
    // A null value is refused so that no entry turns null. When no entry has the UUID the list
    // stays as it is; nothing is appended.
    if (!uuid || !value) return;
    for (auto& t : templates)
        if (t && t->uuid() == *uuid) {
            // `value` is empty after the move, so the loop has to end here; a second match would
            // otherwise be overwritten with null.
            t = std::move(value);
            return;
        }
}

} // namespace Chemistry
