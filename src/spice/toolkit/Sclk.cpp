// Spacecraft clocks of type 1: fields, moduli, offsets, delimiters,
// partitions and the piecewise-linear coefficients to parallel time.

#include <cctype>
#include <cmath>
#include <cstdio>

#include "spice/toolkit/Internal.hpp"
#include "spice/toolkit/NumberText.hpp"

namespace SpiceToolkit {
namespace detail {
namespace {

// One spacecraft's clock as read from the kernel pool. It is built afresh by clockOf for each
// conversion, so a change in the pool takes effect at the next call.
struct Clock {
    std::vector<double> moduli, offsets, weights;  // weights: ticks per unit of each field
    std::vector<double> starts, ends;
    // Each triple holds a tick count, the parallel time at that count, and the parallel time that
    // passes per unit of the first field.
    std::vector<double> coefficients;  // triples
    char delimiter = '.';
    bool tdt = false;
    double ticksPerMost = 1;
};

Clock clockOf(int sc) {
    // The value is widened before it is negated because the smallest int has no positive
    // counterpart. Spacecraft -82 reads the variables ending in 82.
    const std::string suffix = std::to_string(sc < 0 ? -static_cast<long long>(sc) : sc);
    const auto type = poolNumbers("SCLK_DATA_TYPE_" + suffix);
    if (type.empty() || type[0] != 1)
        fail("SPICE(NOTSUPPORTED)", "The clock of spacecraft " + std::to_string(sc) + " is not of type 1.");
    Clock c;
    const auto n = poolNumbers("SCLK01_N_FIELDS_" + suffix);
    c.moduli = poolNumbers("SCLK01_MODULI_" + suffix);
    c.offsets = poolNumbers("SCLK01_OFFSETS_" + suffix);
    c.starts = poolNumbers("SCLK_PARTITION_START_" + suffix);
    c.ends = poolNumbers("SCLK_PARTITION_END_" + suffix);
    c.coefficients = poolNumbers("SCLK01_COEFFICIENTS_" + suffix);
    const int fields = n.empty() ? 0 : static_cast<int>(n[0]);
    // Later loops index moduli, offsets and weights with one counter, so the sizes must agree
    // here.
    if (fields < 1 || fields > 10 || static_cast<int>(c.moduli.size()) != fields ||
        static_cast<int>(c.offsets.size()) != fields)
        fail("SPICE(INVALIDSCLKDATA)", "The clock fields of spacecraft " + std::to_string(sc) + " are inconsistent.");
    // Written as a negated comparison so that a NaN is refused too; the partition check below does
    // the same.
    for (double m : c.moduli)
        if (!(m >= 1) || m != std::floor(m)) fail("SPICE(INVALIDSCLKDATA)", "A clock modulus of spacecraft " + std::to_string(sc) + " is not a positive integer.");
    if (c.starts.empty() || c.starts.size() != c.ends.size())
        fail("SPICE(INVALIDSCLKDATA)", "The clock partitions of spacecraft " + std::to_string(sc) + " are inconsistent.");
    for (std::size_t i = 0; i < c.starts.size(); ++i)
        if (!(c.ends[i] > c.starts[i])) fail("SPICE(INVALIDSCLKDATA)", "A clock partition of spacecraft " + std::to_string(sc) + " is empty.");
    // At least one whole triple must exist, since both conversions start from the first one
    // without looking further.
    if (c.coefficients.size() < 3 || c.coefficients.size() % 3 != 0)
        fail("SPICE(INVALIDSCLKDATA)", "The clock coefficients of spacecraft " + std::to_string(sc) + " do not form triples.");
    c.weights.assign(static_cast<std::size_t>(fields), 1.0);
    // A field's weight is the product of the moduli after it. Moduli 10, 60, 100 give weights
    // 6000, 100, 1; the first modulus has no part in them.
    for (int k = fields - 2; k >= 0; --k) c.weights[k] = c.weights[k + 1] * c.moduli[k + 1];
    c.ticksPerMost = c.weights[0];
    if (const auto* d = poolVariable("SCLK01_OUTPUT_DELIM_" + suffix); d && d->numeric && !d->numbers.empty()) {
        static const char delims[] = {'.', ':', '-', ',', ' '};
        const int i = static_cast<int>(d->numbers[0]);
        // A code outside 1 to 5 leaves the full stop in place.
        if (i >= 1 && i <= 5) c.delimiter = delims[i - 1];
    }
    if (const auto* t = poolVariable("SCLK01_TIME_SYSTEM_" + suffix); t && t->numeric && !t->numbers.empty())
        c.tdt = t->numbers[0] == 2;
    return c;
}

double parallelToEt(const Clock& c, double par) { return c.tdt ? ttToEt(par) : par; }

} // namespace

// Takes the last triple that starts at or before the ticks and extends its line; ticks before the
// first triple use the first. With the triple 0, 100, 1 and 256 ticks per first field, 512 ticks
// give 100 + 512 / 256 = 102.
double sclkToEt(int sc, double ticks) {
    const Clock c = clockOf(sc);
    const auto& k = c.coefficients;
    std::size_t i = 0;
    for (std::size_t j = 0; j + 2 < k.size(); j += 3)
        if (k[j] <= ticks) i = j;
    const double par = k[i + 1] + (ticks - k[i]) * k[i + 2] / c.ticksPerMost;
    return parallelToEt(c, par);
}

// The inverse of sclkToEt, choosing the triple by parallel time instead of ticks. The result keeps
// its fraction of a tick.
double etToTicks(int sc, double et) {
    const Clock c = clockOf(sc);
    const double par = c.tdt ? etToTt(et) : et;
    const auto& k = c.coefficients;
    std::size_t i = 0;
    for (std::size_t j = 0; j + 2 < k.size(); j += 3)
        if (k[j + 1] <= par) i = j;
    // The rate is a divisor here, whereas sclkToEt only multiplies by it.
    if (k[i + 2] == 0) fail("SPICE(INVALIDSCLKRATE)", "A clock rate of spacecraft " + std::to_string(sc) + " is zero.");
    return k[i] + (par - k[i + 1]) * c.ticksPerMost / k[i + 2];
}

namespace {

// Turns clock text into ticks counted from the start of the first partition, the scale that decode
// and sclkToEt take.
double encode(int sc, std::string_view text) {
    const Clock c = clockOf(sc);
    std::string t = trim(text);
    // Zero means that the text names no partition.
    int partition = 0;
    if (auto slash = t.find('/'); slash != std::string::npos) {
        bool ok = false;
        const double p = parseNumber(trim(t.substr(0, slash)), ok);
        if (!ok || p != std::floor(p) || p < 1 || p > static_cast<double>(c.starts.size()))
            fail("SPICE(BADPARTNUMBER)", "The partition of the clock string '" + std::string(text) + "' is not valid.");
        partition = static_cast<int>(p);
        t = trim(t.substr(slash + 1));
    }
    std::vector<double> fields;
    std::string cur;
    // A delimiter forces a field out even when no digits came before it; the end of the text does
    // not, so "12:" has one field.
    auto flush = [&](bool force) {
        if (cur.empty() && !force) return;
        bool ok = false;
        const double v = parseNumber(cur, ok);
        if (!ok || v < 0 || v != std::floor(v))
            fail("SPICE(INVALIDSCLKSTRING)", "The clock string '" + std::string(text) + "' has an invalid field.");
        fields.push_back(v);
        cur.clear();
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char ch = t[i];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            cur += ch;
        } else if (ch == '.' || ch == ':' || ch == '-' || ch == ',' || ch == ' ') {
            if (ch == ' ' && cur.empty()) continue;
            flush(true);
            while (i + 1 < t.size() && t[i + 1] == ' ') ++i;
        } else {
            fail("SPICE(INVALIDSCLKSTRING)", "The clock string '" + std::string(text) + "' holds the character '" +
                                                 std::string(1, ch) + "'.");
        }
    }
    flush(false);
    // Fewer fields than the clock has are accepted, and the missing last ones add no ticks.
    if (fields.empty() || fields.size() > c.moduli.size())
        fail("SPICE(INVALIDSCLKSTRING)", "The clock string '" + std::string(text) + "' has " +
                                             std::to_string(fields.size()) + " fields; the clock has " +
                                             std::to_string(c.moduli.size()) + ".");
    double count = 0;
    // Fields are not held to their moduli: with weights 6000, 100, 1, "1:70:0" counts 6000 + 7000
    // = 13000, the same as "2:10:0".
    for (std::size_t k = 0; k < fields.size(); ++k) count += (fields[k] - c.offsets[k]) * c.weights[k];
    if (partition == 0) {
        for (std::size_t p = 0; p < c.starts.size(); ++p)
            if (c.starts[p] <= count && count <= c.ends[p]) {
                partition = static_cast<int>(p) + 1;
                break;
            }
        if (partition == 0) fail("SPICE(NOTINPART)", "The clock string '" + std::string(text) + "' lies in no partition.");
    }
    const std::size_t p = static_cast<std::size_t>(partition - 1);
    if (count < c.starts[p] || count > c.ends[p])
        fail("SPICE(NOTINPART)", "The clock string '" + std::string(text) + "' does not lie in partition " +
                                     std::to_string(partition) + ".");
    double before = 0;
    // With partitions 0 to 1000 and 500 to 2000, "2/700" on a one-field clock becomes 1000 + 700 -
    // 500 = 1200.
    for (std::size_t i = 0; i < p; ++i) before += c.ends[i] - c.starts[i];
    return before + count - c.starts[p];
}

std::string decode(int sc, double ticks) {
    const Clock c = clockOf(sc);
    double before = 0;
    std::size_t p = 0;
    for (; p < c.starts.size(); ++p) {
        const double length = c.ends[p] - c.starts[p];
        // A value on a boundary stays in the earlier partition. Stopping at the last one keeps p a
        // valid index for the range check below.
        if (ticks <= before + length || p + 1 == c.starts.size()) break;
        before += length;
    }
    if (ticks < 0 || ticks > before + (c.ends[p] - c.starts[p]))
        fail("SPICE(VALUEOUTOFRANGE)", "The encoded clock value " + fixedText(ticks, 6) +
                                           " lies outside the clock's partitions.");
    // Undoes the sum in encode: 1200 - 1000 + 500 = 700, rounded to a whole tick.
    double count = std::round(ticks - before + c.starts[p]);
    std::string out = std::to_string(p + 1) + "/";
    for (std::size_t k = 0; k < c.moduli.size(); ++k) {
        // Fields are split off from the largest weight down, each leaving its remainder to the
        // next. The first is not wrapped, so it may exceed its modulus.
        double v = std::floor(count / c.weights[k]);
        count -= v * c.weights[k];
        if (k > 0) v = std::fmod(v, c.moduli[k]);
        v += c.offsets[k];
        // The field's largest value sets its zero-padded width: modulus 256 with offset 0 gives
        // 255, so 7 prints as "007". The first field widens when its value is larger than that.
        const double largest = (k == 0 ? std::max(v, c.moduli[k] - 1) : c.moduli[k] - 1) + (k == 0 ? 0 : c.offsets[k]);
        const int width = static_cast<int>(std::to_string(static_cast<long long>(largest)).size());
        char field[48];
        std::snprintf(field, sizeof field, "%0*lld", width, static_cast<long long>(v));
        if (k > 0) out += c.delimiter;
        out += field;
    }
    return out;
}

} // namespace
} // namespace detail

using namespace detail;

std::string sce2s(int sc, double et) {
    // Rounding comes before the range check in decode, so an epoch a fraction of a tick before the
    // clock's start, such as -0.3, still decodes.
    return entry(std::string(), [&] { return decode(sc, std::round(etToTicks(sc, et))); });
}
double sce2c(int sc, double et) { return entry(0.0, [&] { return etToTicks(sc, et); }); }
double sct2e(int sc, double sclkdp) { return entry(0.0, [&] { return sclkToEt(sc, sclkdp); }); }
double scencd(int sc, std::string_view sclkch) { return entry(0.0, [&] { return encode(sc, sclkch); }); }
double scs2e(int sc, std::string_view sclkch) { return entry(0.0, [&] { return sclkToEt(sc, encode(sc, sclkch)); }); }
std::string scdecd(int sc, double sclkdp) { return entry(std::string(), [&] { return decode(sc, sclkdp); }); }

} // namespace SpiceToolkit
