#pragma once
// The value that opens a viewer window: the identifier of the project whose
// document the window shows (the project's, not the document object's). One
// type per kind of viewer window; the six share one coded form, a keyed
// container with the single key "id" (a UUID as its upper-case text), which
// carries no kind: the context that stores a locator knows its type. Two
// locators are equal when they are of one kind and name one project.
//
//   Corvale::PacketListWindowLocator packets(project.id);
//   std::string json = Support::JSONEncoder().encode(packets); // {"id":"E621…"}
//   Corvale::AnyWindowLocator any = packets;
//   Corvale::WindowLocators::window(any); // AppWindow::packetListView

#include <array>
#include <functional>
#include <string_view>
#include <variant>

#include "Support/core/coding/Coding.hpp"
#include "Support/core/values/UUID.hpp"
#include "app/appmodel/AppWindows.hpp"

namespace Corvale {

// The six kinds of viewer window a locator opens.
enum class WindowLocatorKind { packetList, hkTrends, instrumentEvents, commandHistory, waveforms, catalog };

// A locator of one kind of viewer window.
template <WindowLocatorKind Kind> class WindowLocator {
  public:
    static constexpr WindowLocatorKind kind = Kind;

    explicit WindowLocator(const Support::UUID& id) : id_(id) {}

    const Support::UUID& id() const { return id_; }

    void encode(Support::Encoder& encoder) const {
        auto container = encoder.keyedContainer();
        container.encode("id", id_);
    }
    static WindowLocator decode(const Support::Decoder& decoder) {
        return WindowLocator(decoder.keyedContainer().decode<Support::UUID>("id"));
    }

    friend bool operator==(const WindowLocator&, const WindowLocator&) = default;

  private:
    Support::UUID id_;
};

using PacketListWindowLocator = WindowLocator<WindowLocatorKind::packetList>;
using HKTrendsWindowLocator = WindowLocator<WindowLocatorKind::hkTrends>;
using InstrumentEventsWindowLocator = WindowLocator<WindowLocatorKind::instrumentEvents>;
using CommandHistoryWindowLocator = WindowLocator<WindowLocatorKind::commandHistory>;
using WaveformsWindowLocator = WindowLocator<WindowLocatorKind::waveforms>;
using CatalogWindowLocator = WindowLocator<WindowLocatorKind::catalog>;

// A locator of any of the six kinds, as requests to open a viewer hand it on.
using AnyWindowLocator = std::variant<PacketListWindowLocator, HKTrendsWindowLocator, InstrumentEventsWindowLocator,
                                      CommandHistoryWindowLocator, WaveformsWindowLocator, CatalogWindowLocator>;

namespace WindowLocators {

// The six kinds in the order of the viewer windows.
const std::array<WindowLocatorKind, 6>& allKinds();
WindowLocatorKind kind(const AnyWindowLocator& locator);
const Support::UUID& id(const AnyWindowLocator& locator);
// A locator of the kind naming the project.
AnyWindowLocator make(WindowLocatorKind kind, const Support::UUID& id);
// The window a kind opens ("packetListView", "HKkTrendsView", …).
AppWindow window(WindowLocatorKind kind);
inline AppWindow window(const AnyWindowLocator& locator) { return window(kind(locator)); }
// The viewer window's title: "Packets", "Housekeeping Trends", "Instrument
// Events", "Executed Commands", "Event Waveforms", "Event Catalog".
std::string_view title(WindowLocatorKind kind);

} // namespace WindowLocators

} // namespace Corvale

template <Corvale::WindowLocatorKind Kind> struct std::hash<Corvale::WindowLocator<Kind>> {
    size_t operator()(const Corvale::WindowLocator<Kind>& locator) const noexcept {
        return std::hash<Support::UUID>()(locator.id());
    }
};
