#include "InstrumentsUI/auxiliary/ParameterInfoTableRow.hpp"

namespace InstrumentsUI {

template <typename Write> void ParameterInfoTableRow::edit(Write write) {
    // The published parameter itself stays the same object: the row tells its
    // observers of the edit inside it.
    emit willChange();
    write(*info_);
    emit definitionChanged();
    if (refresh) refresh();
}

void ParameterInfoTableRow::setName(const std::string& name) {
    edit([&](auto& info) { info.setName(name); });
}
void ParameterInfoTableRow::setValue(double value) {
    edit([&](auto& info) { info.setValue(value); });
}
void ParameterInfoTableRow::setFixed(bool fixed) {
    edit([&](auto& info) { info.setFixed(fixed); });
}
void ParameterInfoTableRow::setLeftLimited(bool on) {
    edit([&](auto& info) {
        auto limited = info.limited();
        limited[0] = on;
        info.setLimited(limited);
    });
}
void ParameterInfoTableRow::setLeftLimit(double bound) {
    edit([&](auto& info) {
        auto limits = info.limits();
        limits[0] = bound;
        info.setLimits(limits);
    });
}
void ParameterInfoTableRow::setRightLimited(bool on) {
    edit([&](auto& info) {
        auto limited = info.limited();
        limited[1] = on;
        info.setLimited(limited);
    });
}
void ParameterInfoTableRow::setRightLimit(double bound) {
    edit([&](auto& info) {
        auto limits = info.limits();
        limits[1] = bound;
        info.setLimits(limits);
    });
}

} // namespace InstrumentsUI
