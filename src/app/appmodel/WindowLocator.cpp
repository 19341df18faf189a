/*
 * Maps between viewer window kinds, the typed locators and what each kind opens and is titled. A
 * kind known only at run time becomes a typed locator through make, and kind and id read the two
 * parts back from the variant. The switches list each kind without a default, so a compiler can
 * warn when a new enumerator is not handled; such a kind also needs a variant alternative and an
 * entry in allKinds.
 */
#include "app/appmodel/WindowLocator.hpp"

namespace Corvale::WindowLocators {

const std::array<WindowLocatorKind, 6>& allKinds() {
    // Static storage keeps the returned reference valid after the call.
    static constexpr std::array<WindowLocatorKind, 6> kinds = {
        WindowLocatorKind::packetList,     WindowLocatorKind::hkTrends,  WindowLocatorKind::instrumentEvents,
        WindowLocatorKind::commandHistory, WindowLocatorKind::waveforms, WindowLocatorKind::catalog};
    return kinds;
}

WindowLocatorKind kind(const AnyWindowLocator& locator) {
    // The kind comes from the alternative's type, not from stored data. The parameter is a const
    // reference, so decay_t strips it to the class before the static member is named.
    return std::visit([](const auto& l) { return std::decay_t<decltype(l)>::kind; }, locator);
}

const Support::UUID& id(const AnyWindowLocator& locator) {
    // The explicit return type matters: without it the lambda would return a copy, and the
    // function a reference to a dead temporary. The reference is valid only while the locator
    // lives unchanged.
    return std::visit([](const auto& l) -> const Support::UUID& { return l.id(); }, locator);
}

// Turns a run-time kind into a compile-time type: waveforms with an identifier gives a
// WaveformsWindowLocator, for which kind answers waveforms again.
AnyWindowLocator make(WindowLocatorKind kind, const Support::UUID& id) {
    switch (kind) {
    case WindowLocatorKind::packetList:
        return PacketListWindowLocator(id);
    case WindowLocatorKind::hkTrends:
        return HKTrendsWindowLocator(id);
    case WindowLocatorKind::instrumentEvents:
        return InstrumentEventsWindowLocator(id);
    case WindowLocatorKind::commandHistory:
        return CommandHistoryWindowLocator(id);
    case WindowLocatorKind::waveforms:
        return WaveformsWindowLocator(id);
    case WindowLocatorKind::catalog:
        return CatalogWindowLocator(id);
    }
    // Reached only by a value outside the enumerators; it falls back to the packet list, as window
    // does below.
    return PacketListWindowLocator(id);
}

AppWindow window(WindowLocatorKind kind) {
    switch (kind) {
    case WindowLocatorKind::packetList:
        return AppWindow::packetListView;
    case WindowLocatorKind::hkTrends:
        return AppWindow::hkTrendsView;
    case WindowLocatorKind::instrumentEvents:
        return AppWindow::instrumentEventsView;
    case WindowLocatorKind::commandHistory:
        return AppWindow::commandHistoryView;
    case WindowLocatorKind::waveforms:
        return AppWindow::waveformsView;
    case WindowLocatorKind::catalog:
        return AppWindow::catalogView;
    }
    return AppWindow::packetListView;
}

std::string_view title(WindowLocatorKind kind) {
    switch (kind) {
    case WindowLocatorKind::packetList:
        return "Packets";
    case WindowLocatorKind::hkTrends:
        return "Housekeeping Trends";
    case WindowLocatorKind::instrumentEvents:
        return "Instrument Events";
    case WindowLocatorKind::commandHistory:
        return "Executed Commands";
    case WindowLocatorKind::waveforms:
        return "Event Waveforms";
    case WindowLocatorKind::catalog:
        return "Event Catalog";
    }
    // An out-of-range kind has no title, unlike the packet list fallback above.
    return {};
}

} // namespace Corvale::WindowLocators
