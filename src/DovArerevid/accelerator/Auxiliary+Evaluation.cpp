// Charge evaluation of the auxiliary channels: baseline, noise, maximum,
// impact, dust, grid and rise levels in raw and physical units, and the DN
// conversions they rest on.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <memory>

#include <fmt/format.h>

#include "DovArerevid/DovArerevidLogger.hpp"
#include "DovArerevid/accelerator/Auxiliary.hpp"
#include "DovArerevid/accelerator/AuxiliaryEvaluationBatch.hpp"
#include "NumericalMethods/DoubleDescription.hpp"
#include "NumericalMethods/Numerics.hpp"
#include "Support/core/concurrency/Synchronized.hpp"
#include "Waveforms/ConversionTable.hpp"

namespace DovArerevid {

using Waveforms::ConversionTable;
using Waveforms::ConversionTableError;
using Waveforms::RawDataConversionMethod;
using Waveforms::Waveform;
using WF = Waveforms::Waveform::WaveformFeature;
using Pair = Auxiliary::Pair;

namespace {

constexpr double microsecond = 1e-6;

// Tables already read, by file: one is read again only when its file changed
// (another modification time or size), so that evaluating many channels
// through one table does not read and unarchive it for every channel.
struct CachedTable {
    struct timespec modified {};
    off_t size = 0;
    std::shared_ptr<const ConversionTable> table;
};

// One cache for all threads, created on first use. Entries are replaced but not removed, and a
// thread still holding a replaced table keeps it alive through its shared pointer.
Support::Synchronized<std::map<std::filesystem::path, CachedTable>>& tableCache() {
    static Support::Synchronized<std::map<std::filesystem::path, CachedTable>> cache;
    return cache;
}

// The evaluation batch of this thread: how many are open, and the tables
// read in it by name, with the tables' revision when their files were checked.
struct Batch {
    // An entry counts only while its revision equals the current one, so a revision change forces
    // a new file check even inside an open batch.
    struct Checked {
        uint64_t revision = 0;
        std::shared_ptr<const ConversionTable> table;
    };
    int depth = 0;
    std::map<std::string, Checked, std::less<>> tables;
};
// Being per thread, it needs no lock, and a batch opened on one thread has no effect on
// evaluations running on another.
thread_local Batch batch;

// The table of that name as ConversionTable::named reads it, and its errors.
std::shared_ptr<const ConversionTable> openTable(const std::string& name) {
    // Taken before the file is looked at: if the revision moves on during the read, the entry is
    // stored under the old number and the next call checks the file again.
    const uint64_t revision = ConversionTable::revision();
    if (batch.depth > 0) {
        const auto checked = batch.tables.find(name);
        if (checked != batch.tables.end() && checked->second.revision == revision) return checked->second.table;
    }
    const auto directory = ConversionTable::tablesDirectory();
    // Only a single path component is looked up in the directory. A slash or a dot name would lead
    // to another place, and an embedded NUL would end c_str() early, so that stat would check a
    // different file from the one named.
    const bool plainName = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                           name.find('\0') == std::string::npos;
    if (directory && plainName) {
        const auto file = *directory / name;
        struct stat status {};
        if (::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            const auto modified = status.st_mtim;
            const auto size = status.st_size;
            // A null result means the table is not cached or its file has changed. The lock is
            // released before the file is read, so two threads may read the same table at once;
            // the later one then overwrites the entry.
            auto table = tableCache().withLock([&](const auto& cache) -> std::shared_ptr<const ConversionTable> {
                const auto found = cache.find(file);
                if (found == cache.end() || found->second.modified.tv_sec != modified.tv_sec ||
                    found->second.modified.tv_nsec != modified.tv_nsec || found->second.size != size)
                    return nullptr;
                return found->second.table;
            });
            if (!table) {
                table = std::make_shared<const ConversionTable>(ConversionTable::named(name));
                // The time and size stored are those taken before the read. A file replaced in
                // between shows other values at the next call and is read again.
                tableCache().withLock([&](auto& cache) { cache[file] = CachedTable{modified, size, table}; });
            }
            if (batch.depth > 0) batch.tables[name] = Batch::Checked{revision, table};
            return table;
        }
    }
    // Reached without a tables directory, for a name that is not plain, or when no regular file is
    // found. The outcome, table or error, comes from ConversionTable itself and is not remembered,
    // not even in a batch.
    return std::make_shared<const ConversionTable>(ConversionTable::named(name));
}

// The conversions of one evaluation of one waveform: the named table is
// opened on first use and kept for the rest of the evaluation.
class Conversion {
public:
    // Name, method and factor are copied here, so a later change of them on the waveform has no
    // effect on this object. The baseline is not held; callers pass it with each conversion.
    explicit Conversion(const Waveform& waveform)
        : name_(waveform.conversionTable()), method_(waveform.rawDataConversionMethod()),
          factor_(waveform.conversionFactor()) {}

    bool usesTable() const { return method_ == RawDataConversionMethod::table; }

    // With a factor, raw 50 and factor 200 give 0.25. With a table the raw value is narrowed to
    // float for the lookup; a value outside the table is reported with the value and the table's
    // name, any other table error as a failed access.
    double value(double raw) {
        if (!usesTable()) return raw / double(factor_);
        try {
            return table().voltage(double(float(raw)), 0);
        } catch (const ConversionTableError& e) {
            if (e.errorCase() == ConversionTableError::Case::outOfBounds)
                throw AuxiliaryProcessingError::valueOutOfBounds(raw, name_);
            throw tableError();
        }
    }

    // Each level is looked up on its own and the results are subtracted, because a table need not
    // be a straight line. With a factor one division is enough: levels 300 and 100 at factor 200
    // give 1.
    double difference(double a, double b) {
        if (!usesTable()) return (a - b) / double(factor_);
        try {
            const auto& t = table();
            return t.voltage(double(float(a)), 0) - t.voltage(double(float(b)), 0);
        } catch (const ConversionTableError& e) {
            if (e.errorCase() == ConversionTableError::Case::outOfBounds)
                throw AuxiliaryProcessingError::valuesOutOfBounds(a, b, name_);
            throw tableError();
        }
    }

    // Opens the table for the levels back to DN; a table that cannot be had
    // fails as the DN conversion does, whether or not a level is converted.
    void openForDN() {
        try {
            table();
        } catch (const ConversionTableError&) {
            throw AuxiliaryProcessingError::dnConversionError("failed to convert physical amplitudes to DN");
        }
    }

    // A physical level back to DN (the only direction that checks the range).
    double dn(double voltage) {
        try {
            return table().dn(float(voltage), 0);
        } catch (const ConversionTableError&) {
            throw AuxiliaryProcessingError::dnConversionError("failed to convert physical amplitudes to DN");
        }
    }

private:
    // Waveforms converted by factor do not get here from value or difference, so they need no
    // table file. The reference stays valid as long as this object lives, even if the shared cache
    // replaces the table meanwhile.
    const ConversionTable& table() {
        if (!table_) table_ = openTable(name_);
        return *table_;
    }
    AuxiliaryProcessingError tableError() const {
        return AuxiliaryProcessingError::conversionTableError("Failed to access " + name_ + " DN conversion table.");
    }

    std::string name_;
    RawDataConversionMethod method_;
    float factor_;
    std::shared_ptr<const ConversionTable> table_;
};

// nearest(x): halves away from zero; none for what no index can hold.
std::optional<int64_t> nearest(double x) {
    // 2.5 gives 3 and -2.5 gives -3. The limit lies just below 2^53, up to which a double holds
    // each integer exactly; NaN and infinities are refused because casting them to an integer is
    // undefined.
    const double r = std::round(x);
    if (!std::isfinite(r) || std::abs(r) > 9.0e15) return std::nullopt;
    return int64_t(r);
}

// An empty list gives 0. For dt this makes the callers' test dt > 0 fail, so that no sample window
// is computed from it.
double firstOr0(const std::vector<double>& values) { return values.empty() ? 0 : values[0]; }

// The time of sample i: t0 + i·dt on one equidistant segment, else the
// waveform's own sample times (segments or explicit times), so that a point
// found by its index lies on the sample it was found at.
double sampleTime(const Waveform& w, int64_t i, double t0, double dt) {
    if (w.isEquidistant() && w.t0().size() <= 1) return t0 + dt * double(i);
    const auto times = w.times();
    // An index outside the list of times falls back to the straight line instead of reading past
    // its end.
    return i >= 0 && size_t(i) < times.size() ? times[size_t(i)] : t0 + dt * double(i);
}

// Mean and standard deviation of R[lo … hi]; none for fewer than two values
// or a window past the last sample.
std::optional<std::pair<float, float>> statistics(const std::vector<float>& r, int64_t lo, int64_t hi) {
    if (lo < 0 || hi < lo || hi >= int64_t(r.size())) return std::nullopt;
    // hi is included, hence the + 1: lo 3 and hi 7 take five samples.
    auto m = NumericalMethods::Numerics::moment(std::vector<float>(r.begin() + lo, r.begin() + hi + 1));
    if (!m) return std::nullopt;
    return std::pair{(*m)[0], (*m)[1]};
}

std::optional<float> standardDeviation(const std::optional<std::vector<float>>& values) {
    if (!values) return std::nullopt;
    auto m = NumericalMethods::Numerics::moment(*values);
    if (!m) return std::nullopt;
    return (*m)[1];
}

std::string pairText(const std::optional<Pair>& pair) {
    if (!pair) return "nil";
    return NumericalMethods::doublesDescription(*pair);
}

// The step's result text, made only when there is a label to write it with.
template <typename Text>
void logStep(const std::optional<std::string>& label, Text&& text) {
    if (label) DovArerevidLogger::logger()->debug("ausxiliary.{} {}", *label, text());
}

// The grid step of the update chain on its own.
void gridStep(Waveform& w, Conversion& convert) {
    if (w.isEmpty()) return;
    // In grid mode the grid point stands for the dust charge. With the dust point gone, the steps
    // after this one measure maximum and impact from the baseline.
    w.setRawDustValue(std::nullopt);
    w.setPhysicalDustValue(std::nullopt);
    const double base = w.baseLine();
    if (auto grid = w.rawGridValue())
        w.setPhysicalGridValue(Pair{(*grid)[0], convert.difference((*grid)[1], base)});
    else
        w.setPhysicalGridValue(std::nullopt);
    // Each point keeps its time and gets its height above the baseline: raw 300 over baseline 100
    // at factor 200 becomes 1. The list is stored only when complete, so a failed conversion
    // leaves the earlier list in place.
    if (auto grids = w.featurePoints(WF::rawGridsValue)) {
        std::vector<Pair> physical;
        for (const auto& p : *grids) physical.push_back(Pair{p[0], convert.difference(p[1], base)});
        w.setFeaturePoints(WF::physicalGridsValue, physical);
    } else {
        w.setFeaturePoints(WF::physicalGridsValue, std::nullopt);
    }
}

// The update chain on a waveform with the conversions of its evaluation.
void updateChain(Waveform& w, const AuxiliaryFeatureFlags& flags, const std::optional<std::string>& label,
                 Conversion& convert, bool gridStepDone) {
    // The order of the steps matters: the grid step may remove the dust point, the dust level is
    // the reference of the maximum, the impact may copy the maximum, and the rise levels are
    // fractions of it. An exception in a later step leaves the values of the earlier ones written.
    const bool empty = w.isEmpty();
    // 1. grid features
    if (flags.dustChargeIsGridFeatureAmplitude && !gridStepDone) gridStep(w, convert);
    // 2. maximum and dust
    if (!empty) {
        const auto maximum = w.rawMaximumAmplitude();
        const auto dust = w.rawDustValue();
        // With a dust point the maximum counts from the dust level, not from the baseline.
        // Baseline 100, dust 150, maximum 350 and factor 100 give Qd = 0.5 and Q = 2.0.
        if (flags.auxiliaryHasDustChargeFeature && dust) {
            const double qd = convert.difference((*dust)[1], w.baseLine());
            w.setPhysicalDustValue(Pair{(*dust)[0], qd});
            if (maximum) {
                const double q = convert.difference((*maximum)[1], (*dust)[1]);
                w.setPhysicalMaximumAmplitude(Pair{(*maximum)[0], q});
                logStep(label, [&] { return "Q: " + NumericalMethods::doubleDescription(q) +
                                   " Qd: " + NumericalMethods::doubleDescription(qd); });
            } else {
                w.setPhysicalMaximumAmplitude(std::nullopt);
                logStep(label, [&] { return "Q: nil Qd: " + NumericalMethods::doubleDescription(qd); });
            }
        } else {
            if (maximum) {
                const double q = convert.difference((*maximum)[1], w.baseLine());
                w.setPhysicalMaximumAmplitude(Pair{(*maximum)[0], q});
                logStep(label, [&] { return "Q: " + NumericalMethods::doubleDescription(q) + " Qd: nil"; });
            } else {
                w.setPhysicalMaximumAmplitude(std::nullopt);
                logStep(label, [] { return std::string("Q: nil Qd: nil"); });
            }
            // Also reached when the dust flag is set but there is no raw dust point, so a physical
            // dust value does not outlive the raw point it came from.
            w.setRawDustValue(std::nullopt);
            w.setPhysicalDustValue(std::nullopt);
        }
    }
    // 3. impact
    if (flags.hasImpactChargeFeature) {
        if (empty) {
            w.setPhysicalImpactValue(std::nullopt);
        } else if (flags.impactChargeFeatureIsMaximumAmplitude) {
            // The copy carries the maximum's time as well, and its height already counts from the
            // dust level where there is one. Without a maximum the impact is cleared.
            const auto p = w.physicalMaximumAmplitude();
            w.setPhysicalImpactValue(p);
            logStep(label, [&] { return "Qi: " + pairText(p); });
        } else if (auto impact = w.rawImpactValue()) {
            const auto dust = w.rawDustValue();
            // After step 2 a dust point is left only if auxiliaryHasDustChargeFeature is set, so
            // the flag need not be tested again.
            const double reference = dust ? (*dust)[1] : w.baseLine();
            const Pair value{(*impact)[0], convert.value((*impact)[1]) - convert.value(reference)};
            w.setPhysicalImpactValue(value);
            logStep(label, [&] { return "Qi: " + pairText(value); });
        } else {
            w.setPhysicalImpactValue(std::nullopt);
            logStep(label, [] { return std::string("Qi: nil"); });
        }
    }
    // 4. levels of the rise
    if (auto p = w.physicalMaximumAmplitude()) {
        // Only levels that already exist are renewed, and they keep their time. With a maximum of
        // 2.0 the ten percent level becomes 0.2 and the ninety percent level 1.8. This step runs
        // for an empty waveform too.
        if (auto ten = w.physical10PercentAmplitude()) {
            const Pair value{(*ten)[0], (*p)[1] * 0.1};
            w.setPhysical10PercentAmplitude(value);
            logStep(label, [&] { return "Q10: " + pairText(value); });
        }
        if (auto ninety = w.physical90PercentAmplitude()) {
            const Pair value{(*ninety)[0], (*p)[1] * 0.9};
            w.setPhysical90PercentAmplitude(value);
            logStep(label, [&] { return "Q90: " + pairText(value); });
        }
    } else {
        w.setPhysical10PercentAmplitude(std::nullopt);
        w.setPhysical90PercentAmplitude(std::nullopt);
        logStep(label, [] { return std::string("Q10: nil Q90: nil"); });
    }
    // The raw levels of an empty waveform stay as they are; only its physical values have been
    // updated so far.
    if (empty) return;
    if (convert.usesTable()) {
        convert.openForDN();
        // Read from the waveform and not converted here. Whoever changes the raw baseline of a
        // table waveform therefore has to store the physical one before this chain runs, as both
        // evaluateFeatures do.
        const double pb = w.physicalBaseline();
        // A raw level that does not exist is not created, and one without a physical partner is
        // removed. That happens after step 4 has cleared the physical levels for lack of a
        // maximum.
        const auto level = [&](WF raw, WF physical) {
            auto rawLevel = w.feature(raw);
            if (!rawLevel) return;
            auto physicalLevel = w.feature(physical);
            if (!physicalLevel) {
                w.setFeature(raw, std::nullopt);
                return;
            }
            w.setFeature(raw, Pair{(*rawLevel)[0], convert.dn(float((*physicalLevel)[1] + pb))});
        };
        level(WF::raw10PercentAmplitude, WF::physical10PercentAmplitude);
        level(WF::raw90PercentAmplitude, WF::physical90PercentAmplitude);
    } else {
        const auto maximum = w.rawMaximumAmplitude();
        if (!maximum) {
            w.setRaw10PercentAmplitude(std::nullopt);
            w.setRaw90PercentAmplitude(std::nullopt);
            logStep(label, [] { return std::string("V10: nil V90: nil"); });
            return;
        }
        const auto dust = w.rawDustValue();
        // A factor keeps proportions, so the levels can be taken directly on the raw scale. From
        // dust 150 to maximum 350 they lie at 170 and 330.
        const double base = flags.auxiliaryHasDustChargeFeature && dust ? (*dust)[1] : w.baseLine();
        if (auto ten = w.raw10PercentAmplitude())
            w.setRaw10PercentAmplitude(Pair{(*ten)[0], base + ((*maximum)[1] - base) * 0.1});
        if (auto ninety = w.raw90PercentAmplitude())
            w.setRaw90PercentAmplitude(Pair{(*ninety)[0], base + ((*maximum)[1] - base) * 0.9});
    }
}

} // namespace

// Makes a conversion for this one value, so a table waveform goes through the table lookup on each
// call. An open AuxiliaryEvaluationBatch spares the repeated file checks in a loop.
double Auxiliary::physicalValue(double raw, const Waveform& in) { return Conversion(in).value(raw); }

double Auxiliary::physicalDifference(double a, double b, const Waveform& in) {
    return Conversion(in).difference(a, b);
}

// Starts from the raw points and the baseline already stored on the waveform; it neither searches
// the samples nor measures the baseline.
void Auxiliary::updateDerivedFeatures(Waveform& of, const Flags& flags, const std::optional<std::string>& label) {
    Conversion convert(of);
    updateChain(of, flags, label, convert, false);
}

// Measures baseline, noise, maximum and dust level straight from the samples. The conditions that
// return false are tested before the first write, so a false result leaves the waveform unchanged;
// a failed table conversion comes later and can leave part of the values written. The update chain
// is not run, so existing ten and ninety percent levels keep their old heights.
bool Auxiliary::measureAmplitudes(Channel channel, bool hasImpactChargeFeature, bool auxiliaryHasDustChargeFeature,
                                  bool dustChargeIsGridFeatureAmplitude, double impactTime, double window,
                                  double gap) {
    auto w = waveform(channel);
    if (!w || w->hasNoData()) return false;
    const bool impact = hasImpactChargeFeature, dust = auxiliaryHasDustChargeFeature,
               grid = dustChargeIsGridFeatureAmplitude;
    const auto r = w->rawAmplitudes();
    const double t0 = firstOr0(w->t0()), dt = firstOr0(w->dt());
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0)) return false;
    const auto index = [dt](double x) { return nearest(x / dt); };
    const double x = impactTime - t0;
    // The baseline window ends gap before the impact and is window long. An impact 50 µs after t0
    // with gap 5 µs and window 20 µs gives 25 to 45 µs. A gap that does not fit is ignored: at 3
    // µs the window ends at the impact itself and starts at 0.
    const double e = x > gap ? x - gap : x;
    const double s = std::max(e - window, 0.0);
    // The sample range of [s, e].
    const auto a = index(s), b = index(e);
    if (!a || !b) return false;
    const int64_t lo = std::max<int64_t>(*a, 0), hi = *b;
    // At least two samples are required. An impact at or before the first sample gives hi ≤ 0 and
    // fails here, and a window reaching past the last sample is refused, not shortened.
    if (!(lo < hi) || !(std::max<int64_t>(hi, 0) < int64_t(r.size()))) return false;
    const auto stats = statistics(r, lo, hi);
    if (!stats) return false;

    Conversion convert(*w);
    w->setBaseLine(stats->first);
    // The largest sample, first of equals.
    Pair m{impactTime, w->baseLine()};
    if (!r.empty()) {
        // The search covers the whole waveform, including the samples before the impact.
        const auto largest = std::max_element(r.begin(), r.end());
        m = Pair{sampleTime(*w, largest - r.begin(), t0, dt), double(*largest)};
    }
    if (!grid) w->setRawMaximumAmplitude(m);
    if (impact) {
        w->setRawImpactValue(m);
        w->setPhysicalImpactValue(w->physicalMaximumAmplitude());
        const auto qi = w->physicalImpactValue();
        DovArerevidLogger::logger()->debug("Vi: {:f} Qi: {:f} ", m[1], qi ? (*qi)[1] : 0.0);
    }
    if (dust && grid) {
        w->setRawDustValue(std::nullopt);
        w->setPhysicalDustValue(std::nullopt);
    }
    // The mean over the microsecond before the impact.
    std::optional<double> mu;
    if (dust && !grid) {
        const auto i = index(x), n = nearest(microsecond / dt);
        if (i && n) {
            // Both ends are included: at dt = 10 ns, n is 100, and an impact at sample 2000
            // averages samples 1900 to 2000. Near the start the window shrinks. With dt = 3 µs, n
            // is 0, one sample is too few for a mean, and mu stays empty.
            const int64_t top = std::max<int64_t>(*i, 0), bottom = std::max<int64_t>(top - *n, 0);
            if (auto before = statistics(r, bottom, top)) mu = before->first;
        }
    }
    // May be called only where mu is set, and after the baseline has been stored. The raw and the
    // physical dust value use the same test, so they become zero together.
    const auto dustIsZero = [&] { return std::abs(*mu - m[1]) < w->baseLine(); };
    if (mu) w->setRawDustValue(dustIsZero() ? Pair{impactTime, 0} : Pair{impactTime, *mu});

    if (convert.usesTable()) {
        const double pb = convert.value(w->baseLine());
        // The update chain later reads this value when it turns physical levels back to DN.
        w->setPhysicalBaseline(float(pb));
        // The baseline window on the waveform's own time axis ([s, e] is taken from t0).
        const Waveform::Interval window{t0 + s, t0 + e};
        // A table need not scale noise evenly, so the deviation is taken from the converted
        // samples and stored as physical noise. The raw rmsNoise is written only in the factor
        // branch.
        if (auto noise = standardDeviation(w->physicalAmplitudesBetween(std::optional(window))))
            w->setPhysicalRmsNoise(*noise);
        if (!grid) {
            const double q = convert.value(m[1]) - pb;
            w->setPhysicalMaximumAmplitude(Pair{m[0], q});
            DovArerevidLogger::logger()->debug("V: {:f} Q: {:f} ", m[1], q);
        }
        if (mu) {
            w->setPhysicalDustValue(dustIsZero() ? Pair{impactTime, 0} : Pair{impactTime, convert.value(*mu) - pb});
            // Replaces the height above the baseline set just before by the height above the dust
            // level. mu is set only outside grid mode, so a maximum kept in grid mode is not
            // touched here.
            if (auto p = w->physicalMaximumAmplitude()) w->setPhysicalMaximumAmplitude(Pair{(*p)[0], convert.difference(m[1], *mu)});
            w->setPhysicalImpactValue(w->physicalMaximumAmplitude());
        }
    } else {
        const double f = w->conversionFactor();
        w->setRmsNoise(stats->second);
        // With baseline 100, maximum 350 and factor 100 this stores 2.5; if mu is 150, the value
        // is replaced below by 2.0.
        if (!grid) w->setPhysicalMaximumAmplitude(Pair{m[0], (m[1] - w->baseLine()) / f});
        if (mu) {
            w->setPhysicalDustValue(dustIsZero() ? Pair{impactTime, 0}
                                                 : Pair{impactTime, (*mu - w->baseLine()) / f});
            if (auto p = w->physicalMaximumAmplitude()) w->setPhysicalMaximumAmplitude(Pair{(*p)[0], (m[1] - *mu) / f});
            w->setPhysicalImpactValue(w->physicalMaximumAmplitude());
        }
    }
    if (auto p = w->physicalMaximumAmplitude()) DovArerevidLogger::logger()->debug("V: {:f} Q: {:f}", m[1], (*p)[1]);
    const auto rawDust = w->rawDustValue(), physicalDust = w->physicalDustValue();
    if (rawDust && physicalDust) DovArerevidLogger::logger()->debug("Vd: {:f} Qd: {:f}", (*rawDust)[1], (*physicalDust)[1]);
    return true;
}

// Renews baseline and noise from the samples before the impact, then derives the physical values
// from the raw points already stored; unlike measureAmplitudes it does not look for a maximum. If
// the window cannot be used, the stored baseline remains and the chain still runs, so the result
// is true for a waveform with data.
bool Auxiliary::evaluateFeatures(Channel channel, const Flags& flags, double impactTime,
                                 const std::optional<std::string>& label) {
    auto w = waveform(channel);
    if (!w || w->hasNoData()) return false;
    Conversion convert(*w);
    const double t0 = firstOr0(w->t0()), dt = firstOr0(w->dt());
    if (dt > 0) {
        // The window is 5 µs long and ends 1 µs before the impact. With t0 = 0, dt = 10 ns and an
        // impact at 50 µs it covers samples 4400 to 4900.
        const auto i = nearest((impactTime - t0 - microsecond) / dt), n = nearest(5 * microsecond / dt);
        if (i && n) {
            // Near the start the window shrinks. If hi falls to 0, a single sample remains, which
            // gives no statistics.
            const int64_t hi = std::max<int64_t>(*i, 0), lo = std::max<int64_t>(hi - *n, 0);
            const auto stats = statistics(w->rawAmplitudes(), lo, hi);
            if (convert.usesTable()) {
                if (stats) {
                    w->setBaseLine(stats->first);
                    w->setPhysicalBaseline(float(convert.value(w->baseLine())));
                }
                // The bounds are the times of the same two samples, so the noise window matches
                // the baseline window even when the waveform has several segments or explicit
                // times.
                const Waveform::Interval between{sampleTime(*w, lo, t0, dt), sampleTime(*w, hi, t0, dt)};
                if (auto noise = standardDeviation(w->physicalAmplitudesBetween(std::optional(between))))
                    w->setPhysicalRmsNoise(*noise);
            } else if (stats) {
                w->setBaseLine(stats->first);
                w->setRmsNoise(stats->second);
            }
        }
    }
    updateChain(*w, flags, label, convert, false);
    return true;
}

// Takes the baseline from the caller and leaves the noise as it is. Since no sample is read for
// the baseline, a waveform without data is accepted too.
bool Auxiliary::evaluateFeatures(Channel channel, double baseline, const Flags& flags,
                                 const std::optional<std::string>& label) {
    auto w = waveform(channel);
    if (!w) return false;
    Conversion convert(*w);
    w->setBaseLine(baseline);
    if (convert.usesTable()) w->setPhysicalBaseline(float(convert.value(baseline)));
    updateChain(*w, flags, label, convert, false);
    return true;
}

// The common path of the editing methods below: change the raw points, then run the update chain,
// so that the derived values follow each edit. The result is false only when the channel has no
// waveform. If a conversion throws, the edit itself has already been made.
template <typename F>
bool Auxiliary::editFeatures(Channel channel, const Flags& flags, const std::optional<std::string>& label,
                             F&& change) {
    auto w = waveform(channel);
    if (!w) return false;
    Conversion convert(*w);
    // `change` gives whether it has run the grid step already.
    const bool gridStepDone = change(*w, convert);
    updateChain(*w, flags, label, convert, gridStepDone);
    return true;
}


bool Auxiliary::setMaximum(const Pair& value, Channel channel, const Flags& flags,
                           const std::optional<std::string>& label) {
    return editFeatures(channel, flags, label, [&](Waveform& w, Conversion&) {
        w.setRawMaximumAmplitude(value);
        return false;
    });
}

// With samples present, removing the raw points is enough: the chain then clears the physical
// maximum and the ten and ninety percent levels, and the physical impact if hasImpactChargeFeature
// is set.
bool Auxiliary::clearImpactAndMaximum(Channel channel, const Flags& flags, const std::optional<std::string>& label) {
    return editFeatures(channel, flags, label, [&](Waveform& w, Conversion&) {
        w.setRawImpactValue(std::nullopt);
        w.setRawMaximumAmplitude(std::nullopt);
        return false;
    });
}

bool Auxiliary::setImpactValue(const Pair& value, Channel channel, const Flags& flags,
                               const std::optional<std::string>& label) {
    return editFeatures(channel, flags, label, [&](Waveform& w, Conversion&) {
        w.setRawImpactValue(value);
        // When the impact is defined as the maximum, the chain copies the maximum into the impact.
        // The raw maximum has to move along, or the point set here would have no effect on the
        // impact charge.
        if (flags.hasImpactChargeFeature && flags.impactChargeFeatureIsMaximumAmplitude) {
            w.setRawMaximumAmplitude(value);
            // With samples present the chain computes this value again; for an empty waveform it
            // skips that step and this value stands.
            w.setPhysicalMaximumAmplitude(Pair{value[0], (value[1] - w.baseLine()) / double(w.conversionFactor())});
        }
        return false;
    });
}

// In grid mode the point is stored as the grid point and the grid step removes it as dust;
// returning true keeps the chain from running that step twice. Outside grid mode, a waveform with
// samples keeps the point only if auxiliaryHasDustChargeFeature is set, since the chain otherwise
// clears it.
bool Auxiliary::setDustValue(const Pair& value, Channel channel, const Flags& flags,
                             const std::optional<std::string>& label) {
    return editFeatures(channel, flags, label, [&](Waveform& w, Conversion& convert) {
        w.setRawDustValue(value);
        if (!flags.dustChargeIsGridFeatureAmplitude) return false;
        w.setRawGridValue(value);
        gridStep(w, convert);
        return true;
    });
}

// With samples present, the chain then drops the physical dust value too and measures the maximum
// from the baseline again.
bool Auxiliary::clearDustValue(Channel channel, const Flags& flags, const std::optional<std::string>& label) {
    return editFeatures(channel, flags, label, [&](Waveform& w, Conversion&) {
        w.setRawDustValue(std::nullopt);
        return false;
    });
}

bool Auxiliary::setGridValues(const std::vector<Pair>& values, Channel channel, const Flags& flags,
                              const std::optional<std::string>& label) {
    return editFeatures(channel, flags, label, [&](Waveform& w, Conversion& convert) {
        // An empty list clears the single grid point, one value replaces it, and two or more are
        // stored as a list of points. The physical grid values follow only in grid mode.
        if (values.size() < 2)
            w.setRawGridValue(values.empty() ? std::nullopt : std::optional<Pair>(values[0]));
        else
            w.setFeaturePoints(WF::rawGridsValue, values);
        if (!flags.dustChargeIsGridFeatureAmplitude) return false;
        gridStep(w, convert);
        return true;
    });
}

bool Auxiliary::clearGridValues(Channel channel, const Flags& flags, const std::optional<std::string>& label) {
    return editFeatures(channel, flags, label, [&](Waveform& w, Conversion&) {
        // The physical values are cleared here as well, because the chain touches grid values only
        // in grid mode.
        w.setRawGridValue(std::nullopt);
        w.setFeaturePoints(WF::rawGridsValue, std::nullopt);
        w.setPhysicalGridValue(std::nullopt);
        w.setFeaturePoints(WF::physicalGridsValue, std::nullopt);
        return false;
    });
}

namespace {
// Places a rise level at the given time. Without a waveform or a raw maximum it returns false and
// changes nothing, since the height is a fraction of the maximum.
bool setLevel(Auxiliary& record, double time, Auxiliary::Channel channel, const AuxiliaryFeatureFlags& flags,
              const std::optional<std::string>& label, double fraction, WF raw, WF physical) {
    auto w = record.waveform(channel);
    if (!w) return false;
    const auto maximum = w->rawMaximumAmplitude();
    if (!maximum) return false;
    const auto dust = w->rawDustValue();
    const double base = flags.auxiliaryHasDustChargeFeature && dust ? (*dust)[1] : w->baseLine();
    // The chain renews only levels that exist, so both are created here first. Baseline 100,
    // maximum 300 and fraction 0.1 give a raw level of 120.
    w->setFeature(raw, Pair{time, base + ((*maximum)[1] - base) * fraction});
    if (auto p = w->physicalMaximumAmplitude()) w->setFeature(physical, Pair{time, (*p)[1] * fraction});
    Conversion convert(*w);
    updateChain(*w, flags, label, convert, false);
    return true;
}
} // namespace

bool Auxiliary::setTenPercentLevel(double time, Channel channel, const Flags& flags,
                                   const std::optional<std::string>& label) {
    return setLevel(*this, time, channel, flags, label, 0.1, WF::raw10PercentAmplitude, WF::physical10PercentAmplitude);
}

bool Auxiliary::setNinetyPercentLevel(double time, Channel channel, const Flags& flags,
                                      const std::optional<std::string>& label) {
    return setLevel(*this, time, channel, flags, label, 0.9, WF::raw90PercentAmplitude, WF::physical90PercentAmplitude);
}

void Auxiliary::clearRiseTime(Channel channel) {
    auto w = waveform(channel);
    if (!w) return;
    // No update chain is needed afterwards: it does not create missing levels, so the cleared ones
    // stay away.
    w->modify([](Waveform::Values& v) { v.features.erase(std::string(Waveform::keyText(WF::riseTime))); });
    w->setRaw10PercentAmplitude(std::nullopt);
    w->setPhysical10PercentAmplitude(std::nullopt);
    w->setRaw90PercentAmplitude(std::nullopt);
    w->setPhysical90PercentAmplitude(std::nullopt);
}

// ---- value texts ----

namespace {
// The engineering prefix of a magnitude and the factor 10^−exponent.
std::pair<std::string, double> engineeringPrefix(double magnitude) {
    // From 100 upwards the next larger prefix is used: 50 stays 50, while 500 becomes 0.5k. Below
    // 1 each prefix covers three decades, so 0.05 becomes 50m. Zero has a logarithm of minus
    // infinity and falls through to f.
    const double l = std::log10(magnitude);
    if (l >= 5) return {"M", 1e-6};
    if (l >= 2) return {"k", 1e-3};
    if (l >= 0) return {"", 1};
    if (l >= -3) return {"m", 1e3};
    if (l >= -6) return {"µ", 1e6};
    if (l >= -9) return {"n", 1e9};
    if (l >= -12) return {"p", 1e12};
    return {"f", 1e15};
}
} // namespace

std::string Auxiliary::valueText(double value, std::optional<double> noise, double noiseScale,
                                 const std::string& unit) const {
    // The value alone picks the prefix and the noise is scaled by the same factor, so both share
    // one unit. Value 2e-12, noise 1e-13, noiseScale 3 and unit C give (2.0±0.3)pC.
    const auto [prefix, f] = engineeringPrefix(std::abs(value));
    const std::string number = noise ? fmt::format("({:.1f}±{:.1f})", f * value, f * *noise * noiseScale)
                                     : fmt::format("{:.1f}", f * value);
    return number + prefix + unit;
}

std::string Auxiliary::physicalValueText(Channel channel, double value, double noiseScale,
                                         const std::string& unit) const {
    return valueText(value, physicalNoise(channel), noiseScale, unit);
}

std::string Auxiliary::rawValueText(Channel channel, double value, double noiseScale, const std::string& unit) const {
    return valueText(value, rawNoise(channel), noiseScale, unit);
}

// Batches may be nested; the depth counts them. While one is open, a table already checked on this
// thread is used again without another look at its file, as long as the revision stays the same.
AuxiliaryEvaluationBatch::AuxiliaryEvaluationBatch() { ++batch.depth; }

AuxiliaryEvaluationBatch::~AuxiliaryEvaluationBatch() {
    // The outermost batch drops the thread's list, while the cache shared by all threads keeps its
    // tables. The count belongs to the thread, so a batch has to end on the thread that opened it.
    if (--batch.depth == 0) batch.tables.clear();
}

} // namespace DovArerevid
