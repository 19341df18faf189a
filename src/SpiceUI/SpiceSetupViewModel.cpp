/*
 * Keeps an editable copy of a kernel set and reports edits to it as Changed values. Setters for
 * single fields store the value and offer it to that field's Stream, which holds it until its
 * timer fires; list edits skip the streams and are emitted at once. The streams accept nothing
 * until update() has loaded a set, because only that call subscribes them. Changed::apply() is the
 * receiving half, which writes a value into the record. Loading again cancels what the streams
 * still hold, so an edit waiting at that moment is not sent.
 */
#include "SpiceUI/SpiceSetupViewModel.hpp"

#include <QTimer>

#include "Support/core/streams/FileNames.hpp"

namespace SpiceUI {

namespace {

using Case = SpiceSetupViewModel::Changed::Case;

// The streams by property.
enum StreamIndex : size_t {
    // These values index streams_ with no range check in offer(), so they must run from 0 without
    // gaps and match that array's length: spacecraftStream is 0 and leapSecondKernelStream is 6,
    // for seven entries.
    spacecraftStream,
    useMetaKernelStream,
    metaKernelStream,
    useArticulationKernelStream,
    articulationKernelStream,
    sclkKernelStream,
    leapSecondKernelStream,
};

// Each accepted value restarts this wait: edits at 0, 30 and 60 ms give one signal at about 110
// ms, carrying the third.
constexpr int debounceMilliseconds = 50;

QString displayName(const std::optional<std::filesystem::path>& url) {
    return QString::fromStdString(Support::fileNameWithoutExtension(url).value_or(""));
}

} // namespace

// One property's change stream: drops a value equal to the last one that
// passed and sends the last value of a burst when the timer fires.
class SpiceSetupViewModel::Stream : public QObject {
  public:
    // The model is the QObject parent and so deletes the stream, which is why the lambda can hold
    // a plain pointer to it.
    explicit Stream(SpiceSetupViewModel* model) : QObject(model), timer_(new QTimer(this)) {
        timer_->setSingleShot(true);
        timer_->setInterval(debounceMilliseconds);
        connect(timer_, &QTimer::timeout, this, [this, model] {
            if (!pending_) return;
            // Copied and cleared before the signal, because a connected slot may call update(),
            // which resets pending_ while the change is still being delivered.
            const Changed change = *pending_;
            pending_.reset();
            emit model->spiceSetupChanged(change);
        });
    }
    void subscribe() {
        cancel();
        active_ = true;
    }
    // Forgetting the last passed value lets the first edit after a load through, even when it
    // equals the one sent before the load.
    void cancel() {
        active_ = false;
        timer_->stop();
        pending_.reset();
        lastPassed_.reset();
    }
    // While the stream is inactive the edit is dropped here, although the setter has already
    // stored it in the model.
    void offer(Changed change) {
        if (!active_) return;
        // The comparison is with the last accepted value, whether or not it was sent. A repeat
        // leaves the timer alone, so it does not lengthen the wait; true, false, true in one burst
        // all pass, and true is sent.
        if (lastPassed_ && *lastPassed_ == change) return;
        lastPassed_ = change;
        pending_ = std::move(change);
        timer_->start();
    }

  private:
    QTimer* timer_;
    bool active_ = false;
    std::optional<Changed> lastPassed_, pending_;
};

// The kind decides which alternative is read, and std::get throws std::bad_variant_access when the
// value holds another type. The lambdas delay that read until the matching case runs.
void SpiceSetupViewModel::Changed::apply(Spice::SpiceSetup& setup) const {
    const auto url = [this] { return std::get<std::optional<Path>>(value); };
    const auto list = [this] { return std::get<std::vector<Path>>(value); };
    const auto flag = [this] { return std::get<bool>(value); };
    switch (kind) {
    case Case::spacecraft:
        setup.spacecraft = std::get<Spice::SpiceObject>(value);
        break;
    case Case::sclkKernel:
        setup.sclkKernel = url();
        break;
    case Case::leapSecondKernel:
        setup.leapSecondKernel = url();
        break;
    case Case::spKernels:
        setup.spKernels = list();
        break;
    case Case::cKernels:
        setup.cKernels = list();
        break;
    case Case::iKernels:
        setup.iKernels = list();
        break;
    case Case::fKernels:
        setup.fKernels = list();
        break;
    case Case::pcKernels:
        setup.pcKernels = list();
        break;
    case Case::metaKernel:
        setup.metaKernel = url();
        break;
    case Case::useMetaKernel:
        setup.useMetaKernel = flag();
        break;
    case Case::articulationKernel:
        setup.articulationKernel = url();
        break;
    case Case::useArticulationKernel:
        setup.useArticulationKernel = flag();
        break;
    }
}

bool operator==(const SpiceSetupViewModel::Changed& a, const SpiceSetupViewModel::Changed& b) {
    // Equal indexes mean both variants hold the same alternative, so the std::get calls on b below
    // cannot throw.
    if (a.kind != b.kind || a.value.index() != b.value.index()) return false;
    if (const auto* body = std::get_if<Spice::SpiceObject>(&a.value))
        return body->rawValue() == std::get<Spice::SpiceObject>(b.value).rawValue();
    if (const auto* url = std::get_if<std::optional<SpiceSetupViewModel::Path>>(&a.value))
        return *url == std::get<std::optional<SpiceSetupViewModel::Path>>(b.value);
    if (const auto* list = std::get_if<std::vector<SpiceSetupViewModel::Path>>(&a.value))
        return *list == std::get<std::vector<SpiceSetupViewModel::Path>>(b.value);
    return std::get<bool>(a.value) == std::get<bool>(b.value);
}

SpiceSetupViewModel::SpiceSetupViewModel(QObject* parent) : QObject(parent) {
    // The array holds plain pointers; the streams are freed as QObject children of the model, so
    // nothing deletes them through it.
    for (auto& stream : streams_)
        stream = new Stream(this);
}

SpiceSetupViewModel::~SpiceSetupViewModel() = default;

void SpiceSetupViewModel::update(const Spice::SpiceSetup& setup) {
    // Stops waiting edits first, so that none made against the old set is sent after the new one
    // is loaded.
    for (auto* stream : streams_)
        stream->cancel();
    spacecraft_ = setup.spacecraft;
    sclkKernel_ = setup.sclkKernel;
    sclkKernelName = displayName(sclkKernel_);
    leapSecondKernel_ = setup.leapSecondKernel;
    leapSecondKernelName = displayName(leapSecondKernel_);
    const auto rows = [](const std::vector<Path>& urls) {
        Rows result;
        for (const auto& url : urls)
            result.emplace_back(url);
        return result;
    };
    // An empty list gives no selection. This must run after the rows are rebuilt, since a
    // selection is the id of a row in the current list.
    const auto first = [](const Rows& list) { return list.empty() ? Selection() : Selection(list.front().id); };
    spkKernels_ = rows(setup.spKernels);
    selectedSpkKernel_ = first(spkKernels_);
    ckKernels_ = rows(setup.cKernels);
    selectedCkKernel_ = first(ckKernels_);
    pckKernels_ = rows(setup.pcKernels);
    selectedPckKernel_ = first(pckKernels_);
    metaKernel_ = setup.metaKernel;
    metaKernelName = displayName(metaKernel_);
    useMetaKernel_ = setup.useMetaKernel;
    articulationKernel_ = setup.articulationKernel;
    articulationKernelName = displayName(articulationKernel_);
    useArticulationKernel_ = setup.useArticulationKernel;
    // The fields above are assigned directly, not through the setters, so nothing was offered.
    // Subscribing before the signal means an edit made by a slot of modelChanged() is accepted.
    subscribeToChanges();
    emit modelChanged();
}

void SpiceSetupViewModel::subscribeToChanges() {
    for (auto* stream : streams_)
        stream->subscribe();
}

void SpiceSetupViewModel::offer(size_t stream, Changed change) { streams_[stream]->offer(std::move(change)); }

void SpiceSetupViewModel::setSpacecraft(Spice::SpiceObject spacecraft) {
    spacecraft_ = spacecraft;
    emit modelChanged();
    offer(spacecraftStream, {Case::spacecraft, spacecraft});
}

void SpiceSetupViewModel::setUseMetaKernel(bool use) {
    useMetaKernel_ = use;
    emit modelChanged();
    offer(useMetaKernelStream, {Case::useMetaKernel, use});
}

void SpiceSetupViewModel::setUseArticulationKernel(bool use) {
    useArticulationKernel_ = use;
    emit modelChanged();
    offer(useArticulationKernelStream, {Case::useArticulationKernel, use});
}

void SpiceSetupViewModel::setKernel(std::optional<Path>& property, QString& name, size_t stream, Changed::Case kind,
                                    const std::optional<Path>& url) {
    if (!url) return;
    property = url;
    // This only starts the timer; spiceSetupChanged() follows from the event loop, after the name
    // has been set.
    offer(stream, {kind, url});
    name = displayName(url);
    emit modelChanged();
}

void SpiceSetupViewModel::setMetaKernel(const std::optional<Path>& url) {
    setKernel(metaKernel_, metaKernelName, metaKernelStream, Case::metaKernel, url);
}
void SpiceSetupViewModel::setSclkKernel(const std::optional<Path>& url) {
    setKernel(sclkKernel_, sclkKernelName, sclkKernelStream, Case::sclkKernel, url);
}
void SpiceSetupViewModel::setLeapSecondKernel(const std::optional<Path>& url) {
    setKernel(leapSecondKernel_, leapSecondKernelName, leapSecondKernelStream, Case::leapSecondKernel, url);
}
void SpiceSetupViewModel::setArticulationKernel(const std::optional<Path>& url) {
    setKernel(articulationKernel_, articulationKernelName, articulationKernelStream, Case::articulationKernel, url);
}

// Selection is view state and is not published. The id is not checked here; remove() ignores one
// that matches no row.
void SpiceSetupViewModel::setSelectedSpkKernel(Selection id) {
    selectedSpkKernel_ = id;
    emit modelChanged();
}
void SpiceSetupViewModel::setSelectedCkKernel(Selection id) {
    selectedCkKernel_ = id;
    emit modelChanged();
}
void SpiceSetupViewModel::setSelectedPckKernel(Selection id) {
    selectedPckKernel_ = id;
    emit modelChanged();
}

namespace {

std::vector<std::filesystem::path> urls(const SpiceSetupViewModel::Rows& rows) {
    std::vector<std::filesystem::path> result;
    result.reserve(rows.size());
    for (const auto& row : rows)
        result.push_back(row.url);
    return result;
}

} // namespace

// Appends without looking for duplicates, so choosing the same file twice gives two rows. No
// stream is involved, so this publishes even before the first update().
void SpiceSetupViewModel::add(Rows& rows, Selection& selection, Changed::Case kind, const std::optional<Path>& url) {
    if (!url) return;
    rows.emplace_back(*url);
    selection = rows.back().id;
    emit modelChanged();
    emit spiceSetupChanged({kind, urls(rows)});
}

void SpiceSetupViewModel::remove(Rows& rows, Selection& selection, Changed::Case kind) {
    if (!selection) return;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == *selection; });
    if (row == rows.end()) return;
    // Prefers the row below, then the row above. With rows A, B, C, removing B selects C, removing
    // C selects B, and removing the only row clears the selection. The id is taken before erase(),
    // which invalidates the iterator.
    Selection next;
    if (row + 1 != rows.end())
        next = (row + 1)->id;
    else if (row != rows.begin())
        next = (row - 1)->id;
    rows.erase(row);
    selection = next;
    emit modelChanged();
    emit spiceSetupChanged({kind, urls(rows)});
}

void SpiceSetupViewModel::addSpkKernel(const std::optional<Path>& url) {
    add(spkKernels_, selectedSpkKernel_, Case::spKernels, url);
}
void SpiceSetupViewModel::addCkKernel(const std::optional<Path>& url) {
    add(ckKernels_, selectedCkKernel_, Case::cKernels, url);
}
void SpiceSetupViewModel::addPckKernel(const std::optional<Path>& url) {
    add(pckKernels_, selectedPckKernel_, Case::pcKernels, url);
}
void SpiceSetupViewModel::removeSelectedSpkKernel() { remove(spkKernels_, selectedSpkKernel_, Case::spKernels); }
void SpiceSetupViewModel::removeSelectedCkKernel() { remove(ckKernels_, selectedCkKernel_, Case::cKernels); }
void SpiceSetupViewModel::removeSelectedPckKernel() { remove(pckKernels_, selectedPckKernel_, Case::pcKernels); }

} // namespace SpiceUI
