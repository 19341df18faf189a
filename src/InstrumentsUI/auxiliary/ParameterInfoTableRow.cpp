/*
 * Applies the edits of a parameter row, each setter passing a small write function to the shared
 * edit().
 */
#include "InstrumentsUI/auxiliary/ParameterInfoTableRow.hpp"

namespace InstrumentsUI {

// Observers hear willChange while the parameter still holds its old value; refresh, which may be
// empty, runs after the new one is in place.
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
void ParameterInfoTableRow::setLimited(size_t side, bool on) {
    edit([&](auto& info) {
        auto limited = info.limited();
        limited[side] = on;
        info.setLimited(limited);
    });
}
// The limits are written as a pair: with limits {0, 5}, setLimit(0, 1) writes {1, 5}.
void ParameterInfoTableRow::setLimit(size_t side, double bound) {
    edit([&](auto& info) {
        auto limits = info.limits();
        limits[side] = bound;
        info.setLimits(limits);
    });
}

} // namespace InstrumentsUI
