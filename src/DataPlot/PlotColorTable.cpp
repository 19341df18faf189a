/*
 * Looks up built-in colour tables and turns numbers into their colours. A PlotColorTable copies
 * one table into rgbs_, as components from 0 to 255, and falls back to a default table when the
 * request is unknown. The linear and logarithmic colour methods both go through indexFor() and
 * color(), and the colour bar images are drawn from the same list. The free functions at the end
 * serve the separate cycling plot colours and the named colours.
 */
#include "DataPlot/PlotColorTable.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "DataPlot/PlotPoint.hpp"
#include "Support/core/errors/Logging.hpp"

namespace DataPlot {
namespace {

// Declared ahead of the include below, whose tableData rows have this layout.
struct TableData {
    std::string_view family;
    int number;
    std::array<std::array<uint8_t, 3>, 256> rgbs;
};

#include "DataPlot/ColorTableData.inc"

struct CTInfo {
    PlotCT ct;
    std::string_view name;
    std::string_view family;
    int number;
};

// Rows must stand in the order of the enum's values: description(), family() and number() use
// int(ct) as the index and do not look at the ct field.
constexpr CTInfo ctInfo[] = {
    {PlotCT::idl0, "IDL: B-W LINEAR", "IDL", 0},
    {PlotCT::idl1, "IDL: Blue/White", "IDL", 1},
    {PlotCT::idl2, "IDL: Green-Red-Blue-White", "IDL", 2},
    {PlotCT::idl10, "IDL: Green-Pink", "IDL", 10},
    {PlotCT::idl11, "IDL: Blue-Red", "IDL", 11},
    {PlotCT::idl12, "IDL: 16 Level", "IDL", 12},
    {PlotCT::idl13, "IDL: IDL Rainbow", "IDL", 13},
    {PlotCT::gmt7, "GMT: Haxby", "gmt", 7},
    {PlotCT::gmt8, "GMT: Hot", "gmt", 8},
    {PlotCT::gmt10, "GMT: No Green", "gmt", 10},
    {PlotCT::gmt12, "GMT: Panoply", "gmt", 12},
    {PlotCT::gmt13, "GMT: Polar", "gmt", 13},
    {PlotCT::gmt14, "GMT: Rainbow", "gmt", 14},
    {PlotCT::gmt21, "GMT: WYSIWYG", "gmt", 21},
    {PlotCT::brewer17, "Brewer: PuBuGn (Sequential)", "brewer", 17},
    {PlotCT::brewer21, "Brewer: RdBu (Diverging)", "brewer", 21},
    {PlotCT::brewer30, "Brewer: Spectral (Diverging)", "brewer", 30},
    {PlotCT::esdb11, "ESDB: Min-Top", "esdb", 11},
    {PlotCT::ktb16, "KTB: Cyanotype 01", "ktb", 16},
};

// Besides giving the name for the log, this decides which families are accepted: the constructor
// refuses one that is not a key here, even if tableData holds it. Keys are case-sensitive.
const std::map<std::string_view, std::string_view> loadedMessages = {
    {"gmt", "GMT"}, {"brewer", "Brewer"}, {"esdb", "ESDB"}, {"ktb", "KTB"}, {"IDL", "IDL"}};

const TableData* find(std::string_view family, int64_t number) {
    for (const auto& table : tableData)
        if (table.family == family && table.number == number) return &table;
    return nullptr;
}

std::shared_ptr<spdlog::logger> log() { return Support::namedLogger<"DataPlot">(); }

// Components are stored from 0 to 255 and Qt wants 0 to 1, so 51 becomes 0.2.
QColor toQColor(const std::array<double, 3>& rgb) {
    return QColor::fromRgbF(float(rgb[0] / 255), float(rgb[1] / 255), float(rgb[2] / 255), 1.0f);
}

std::string rangeText(double lo, double hi) { return "[" + shortestText(lo) + ", " + shortestText(hi) + "]"; }

} // namespace

std::string_view description(PlotCT ct) { return ctInfo[int(ct)].name; }
std::string_view family(PlotCT ct) { return ctInfo[int(ct)].family; }
int number(PlotCT ct) { return ctInfo[int(ct)].number; }

// Needs the full name with its prefix, letter for letter, such as "GMT: Hot".
std::optional<PlotCT> plotCTNamed(std::string_view name) {
    for (const auto& info : ctInfo)
        if (info.name == name) return info.ct;
    return std::nullopt;
}

// An unknown pair gives idl12, which a caller cannot tell from a real match.
PlotCT plotCT(std::string_view familyName, int numberValue) {
    for (const auto& info : ctInfo)
        if (info.family == familyName && info.number == numberValue) return info.ct;
    return PlotCT::idl12;
}

// Never fails: an unknown family or number is logged as an error and the default table is loaded,
// so the result may hold other colours than those asked for.
PlotColorTable::PlotColorTable(std::string_view familyName, int64_t tableNumber) {
    const auto message = loadedMessages.find(familyName);
    const TableData* table = message != loadedMessages.end() ? find(familyName, tableNumber) : nullptr;
    if (!table) {
        log()->error("Undefined color table {} #{} - load default", familyName, tableNumber);
        loadDefaultTable();
        return;
    }
    log()->info("Loaded color table {} #{}", message->second, tableNumber);
    std::vector<std::array<double, 3>> rgbs;
    rgbs.reserve(table->rgbs.size());
    for (const auto& e : table->rgbs) rgbs.push_back({double(e[0]), double(e[1]), double(e[2])});
    load(rgbs);
}

PlotColorTable::PlotColorTable(PlotCT ct) : PlotColorTable(family(ct), number(ct)) {}

void PlotColorTable::load(std::span<const std::array<double, 3>> rgbs) { rgbs_.assign(rgbs.begin(), rgbs.end()); }

// Relies on the included data holding IDL 13, as there is no further fallback.
void PlotColorTable::loadDefaultTable() {
    const TableData* table = find("IDL", 13);
    log()->info("Loaded default color table IDL #13");
    rgbs_.clear();
    for (const auto& e : table->rgbs) rgbs_.push_back({double(e[0]), double(e[1]), double(e[2])});
}

// An index outside the table gives nothing instead of the nearest colour; clamping is the work of
// indexFor().
std::optional<QColor> PlotColorTable::color(int64_t index) const {
    if (index < 0 || index >= count()) return std::nullopt;
    return toQColor(rgbs_[size_t(index)]);
}

// Clamps t into the range, scales it to 0 up to count() - 1 and rounds down. With 256 colours and
// a range of 0 to 10, 2.5 gives 63.75 and so index 63, while 12 is clamped to 10 and gives 255.
// Rounding down means the last colour is kept for values at or above the upper bound.
int PlotColorTable::indexFor(double t, double lo, double hi) const {
    // Written as a negated comparison because NaN fails every comparison; it ends up at the lower
    // bound and gets the first colour.
    if (!(t > lo)) t = lo; // also NaN
    if (t > hi) t = hi;
    const double k = std::floor((t - lo) / (hi - lo) * (count() - 1));
    // Catches the 0/0 of equal bounds, and the negative result of an empty table.
    if (!std::isfinite(k) || k < 0) return 0;
    return int(std::min(k, double(count())));
}

std::vector<std::optional<QColor>> PlotColorTable::plotColors(std::span<const double> values,
                                                              std::span<const double> range) const {
    std::vector<std::optional<QColor>> colours;
    colours.reserve(values.size());
    // Missing bounds count as 0, so an empty range takes the lo == hi path below.
    const double lo = range.size() > 0 ? range[0] : 0;
    const double hi = range.size() > 1 ? range[1] : 0;
    if (lo == hi) {
        log()->error("Invalid range, create empty bitmap instead! (range: {})", rangeText(lo, hi));
        // The result still has one entry per value: all the colour at index 100, or all empty when
        // the table has 100 colours or fewer.
        const auto fallback = count() > 100 ? color(100) : std::nullopt;
        colours.assign(values.size(), fallback);
        return colours;
    }
    for (double v : values) colours.push_back(color(indexFor(v, lo, hi)));
    return colours;
}

std::vector<std::optional<QColor>> PlotColorTable::plotColors(std::span<const float> values,
                                                              std::span<const float> range) const {
    // Widened so that both overloads share one calculation.
    const std::vector<double> wide(values.begin(), values.end());
    const std::vector<double> wideRange(range.begin(), range.end());
    return plotColors(wide, wideRange);
}

// The range is given in log10 units, since the values are converted and the bounds are not. With
// 256 colours and a range of 0 to 4, the value 100 becomes 2, scales to 127.5 and takes index 127.
std::vector<std::optional<QColor>> PlotColorTable::logPlotColors(std::span<const double> values,
                                                                 std::span<const double> range) const {
    const double lo = range.size() > 0 ? range[0] : 0;
    const double hi = range.size() > 1 ? range[1] : 0;
    // Handed over for its error message and fallback colours; the values passed do not matter
    // there, just their number.
    if (lo == hi) return plotColors(std::vector<double>(values.size(), lo), range);
    std::vector<std::optional<QColor>> colours;
    colours.reserve(values.size());
    for (double v : values) {
        // Not finite or not positive: no logarithm, the first colour.
        if (!std::isfinite(v) || !(v > 0)) {
            colours.push_back(color(0));
            continue;
        }
        colours.push_back(color(indexFor(std::log10(v), lo, hi)));
    }
    return colours;
}

// One pixel per colour, in reverse: pixel 0 takes the last colour. A vertical bar therefore has
// the colour of the highest values at the top.
QImage PlotColorTable::colorBarBitmap(bool horizontal) const {
    const int n = count();
    if (n == 0) {
        log()->error("Failed to create CGImage width: {} height: {}", horizontal ? 0 : 1, horizontal ? 1 : 0);
        return {};
    }
    QImage bitmap(horizontal ? n : 1, horizontal ? 1 : n, QImage::Format_RGB32);
    for (int i = 0; i < n; ++i) {
        const auto& rgb = rgbs_[size_t(n - 1 - i)];
        const QRgb pixel = qRgb(int(rgb[0]), int(rgb[1]), int(rgb[2]));
        if (horizontal) bitmap.setPixel(i, 0, pixel);
        else bitmap.setPixel(0, i, pixel);
    }
    log()->debug("created CGImage (color #: {} width: {} height: {})", n, bitmap.width(), bitmap.height());
    return bitmap;
}

// With useColorCount the bar is as long as the table has colours, and `length` is ignored. A
// length or thickness of zero or less gives a null image.
QImage PlotColorTable::colorBarImage(bool horizontal, int length, bool useColorCount, int thickness) const {
    const QImage bitmap = colorBarBitmap(horizontal);
    if (bitmap.isNull()) {
        log()->error("Failed to obtain CGImage of color bar");
        return {};
    }
    const int l = useColorCount ? count() : length;
    if (l <= 0 || thickness <= 0) return {};
    // By default scaled() ignores the aspect ratio and does not smooth, so a stretched bar shows
    // distinct bands of the table's own colours.
    return bitmap.scaled(horizontal ? l : thickness, horizontal ? thickness : l);
}

// An unstretched vertical strip, one pixel wide and one pixel high per colour.
QImage image(PlotCT ct) { return PlotColorTable(ct).colorBarImage(false, 0, true, 1); }

QImage image(PlotCT ct, bool horizontal, int length, int thickness) {
    return PlotColorTable(ct).colorBarImage(horizontal, length, false, thickness);
}

Colours::Color plotColor(int64_t index) { return Colours::Color::cycleColor(index); }

std::array<Colours::Color, 9> plotColors() {
    using Colours::ColorCase;
    return {Colours::Color(ColorCase::scarletCrayola),       Colours::Color(ColorCase::yellowOrangeCrayola),
            Colours::Color(ColorCase::fernCrayola),          Colours::Color(ColorCase::caribbeanGreenCrayola),
            Colours::Color(ColorCase::turquoiseBlueCrayola), Colours::Color(ColorCase::blueCrayola),
            Colours::Color(ColorCase::indigoCrayola),        Colours::Color(ColorCase::royalPurpleCrayola),
            Colours::Color(ColorCase::brilliantRoseCrayola)};
}

// Counts from 1: number 1 is the first of plotColors() and 9 the last, while 0 and 10 give
// nothing.
std::optional<Colours::Color> plotColorNumber(int64_t n) {
    if (n < 1 || n > 9) return std::nullopt;
    return plotColors()[size_t(n - 1)];
}

std::optional<QColor> systemColor(std::string_view name) {
    // Built on the first call and kept for later ones. Names must match exactly, in lower case and
    // without spaces, as in "lightgray".
    static const std::map<std::string_view, QColor> colours = {
        {"red", QColor(255, 59, 48)},    {"green", QColor(40, 205, 65)},   {"blue", QColor(0, 122, 255)},
        {"cyan", QColor(85, 190, 240)},  {"yellow", QColor(255, 204, 0)},  {"magenta", QColor(255, 0, 255)},
        {"orange", QColor(255, 149, 0)}, {"purple", QColor(175, 82, 222)}, {"brown", QColor(162, 132, 94)},
        {"lightgray", QColor(170, 170, 170)}, {"gray", QColor(128, 128, 128)}, {"darkgray", QColor(85, 85, 85)},
        {"white", QColor(255, 255, 255)}, {"black", QColor(0, 0, 0)}};
    const auto found = colours.find(name);
    if (found == colours.end()) return std::nullopt;
    return found->second;
}

} // namespace DataPlot
