/*
 * Builds spectra and keeps their announced properties and calibration options in step. make()
 * constructs the object, then finish() sends the waveform levels and derives three options from
 * the values the subjects hold; after that, the static observers registered in the class
 * definition update the options on each send. Setters store before they send, so a subscriber that
 * reads the spectrum back finds the new value. The reference-line publisher, the list row and the
 * routes receive only a weak pointer to the spectrum, which therefore must be owned by a
 * std::shared_ptr.
 */
#include "events/spectrum/Spectrum.hpp"

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/concurrency/MainQueue.hpp"
#include "events/spectrum/SpectrumInfo.hpp"

namespace Events {

namespace {

// A fit turns its option on when its first coefficient is above 0; an empty fit turns it off.
bool fitIsSet(const std::vector<double>& fit) { return !fit.empty() && fit.front() > 0.0; }

} // namespace

// Public because std::make_shared has to reach it, while the private Token keeps outside callers
// on make(). Waveform, background and projectile are new objects, so two spectra made this way
// share none of them.
Spectrum::Spectrum(Token)
    : uuid_(Support::UUID()),
      waveform_(Waveforms::Waveform::make(Support::UUID(), "spectrum", Waveforms::RawDataSource::waveform,
                                          Waveforms::RawDataConversionMethod::none, 1.0f, "")),
      rmsNoiseSubject_(CustomUnits::zeroVolts()), background_(std::make_shared<NumericalMethods::Background>()),
      projectile_(std::make_shared<Projectile>()), progress_(Support::Progress::make(-1)) {}

// Waveform, background and projectile stay null here and the uuid is nil. Setters and link() go
// through waveform and projectile untested, so both have to be filled in before use.
Spectrum::Spectrum(DecodingToken)
    : uuid_(Support::UUID::nil()), rmsNoiseSubject_(CustomUnits::zeroVolts()), progress_(Support::Progress::make(-1)) {}

Spectrum::~Spectrum() = default;

std::shared_ptr<Spectrum> Spectrum::make() {
    auto spectrum = std::make_shared<Spectrum>(Token{});
    spectrum->finish();
    return spectrum;
}

std::shared_ptr<Spectrum> Spectrum::make(WaveformPtr spectrumWaveform) {
    auto spectrum = std::make_shared<Spectrum>(Token{});
    // Must come before finish(), or the levels announced would be those of the placeholder
    // waveform from the constructor.
    spectrum->setWaveform(std::move(spectrumWaveform));
    spectrum->finish();
    return spectrum;
}

void Spectrum::finish() {
    sendWaveformLevels();
    bindCalibrationState();
}

// setWaveform() itself sends nothing, so after a later exchange of the waveform the subjects keep
// the old levels until something sends again.
void Spectrum::sendWaveformLevels() {
    rmsNoiseSubject_.send(rmsNoiseMeasurement());
    baselineSubject_.send(baseLine());
}

void Spectrum::updateCalibrationOption(CalibrationState option, bool on) {
    // Changes one option and leaves the others alone. Separate reads and writes could lose an
    // option that another thread sets in between.
    calibrationState_.modify([&](CalibrationState& state) {
        if (on)
            state.formUnion(option);
        else
            state.subtract(option);
    });
}

// The observers run only when a value is sent, so the values the subjects started with have to be
// evaluated once here. The initial fits {0, 0} and the absent reference line clear all three
// options.
void Spectrum::bindCalibrationState() {
    updateCalibrationOption(CalibrationState::stretchFitted, fitIsSet(stretchParameterFitSubject_.value()));
    updateCalibrationOption(CalibrationState::shiftFitted, fitIsSet(shiftParameterFitSubject_.value()));
    updateCalibrationOption(CalibrationState::referenceLineSet, referenceLineUUID_.value().has_value());
}

// A static function with an untyped owner, as the subject is given a plain function and this. The
// pointer stays good because the subject is a member of the spectrum, which cannot be copied.
void Spectrum::stretchFitSent(void* spectrum, const std::vector<double>& fit) {
    static_cast<Spectrum*>(spectrum)->updateCalibrationOption(CalibrationState::stretchFitted, fitIsSet(fit));
}

void Spectrum::shiftFitSent(void* spectrum, const std::vector<double>& fit) {
    static_cast<Spectrum*>(spectrum)->updateCalibrationOption(CalibrationState::shiftFitted, fitIsSet(fit));
}

void Spectrum::referenceLineSent(void* spectrum, const std::optional<Support::UUID>& uuid) {
    static_cast<Spectrum*>(spectrum)->updateCalibrationOption(CalibrationState::referenceLineSet, uuid.has_value());
}

// Changes the line objects in place without a signal on linesStateChange. A dual polarity is
// reported inside the loop, so a spectrum without lines logs nothing.
void Spectrum::reconcileAfterDecoding() {
    for (const auto& line : lines_) {
        const auto polarity = polarity_;
        if (polarity == Support::Polarity::dual) log()->error("A spectrum cannot be of dual polarity!");
        if (line)
            line->setIonType(polarity == Support::Polarity::positive ? Support::IonType::cation
                                                                     : Support::IonType::anion);
    }
    const auto model = background();
    // Sets the model on the background object directly; setBackgroundModel() would also change the
    // calibration state.
    if (model && model->model() == BackgroundModel::constrainedSplines) model->setModel(BackgroundModel::flat);
}

// ---- plain properties with announcements ----

void Spectrum::setPolarity(Support::Polarity polarity) {
    polarity_ = polarity;
    polaritySubject_.send(polarity_);
}

void Spectrum::setPositiveSpectrum(bool positive) {
    setPolarity(positive ? Support::Polarity::positive : Support::Polarity::negative);
}

// storeStretchParameter() skips the send, so after it the subject can hold an older value than the
// field.
void Spectrum::setStretchParameter(double stretch) {
    stretchParameter_ = stretch;
    stretchParameterSubject_.send(stretch);
}

void Spectrum::setStretchParameterFit(std::vector<double> fit) {
    stretchParameterFit_ = std::move(fit);
    // Sends the member because the argument has been moved from. The send also runs
    // stretchFitSent(): {5.0, 0.1} sets the option, {0, 0} clears it.
    stretchParameterFitSubject_.send(stretchParameterFit_);
}

void Spectrum::setShiftParameter(double shift) {
    shiftParameter_ = shift;
    shiftParameterSubject_.send(shift);
}

void Spectrum::setShiftParameterFit(std::vector<double> fit) {
    shiftParameterFit_ = std::move(fit);
    // Runs shiftFitSent(), where the sign matters: {0.3, 0.01} sets the option, {-0.3, 0.01}
    // clears it.
    shiftParameterFitSubject_.send(shiftParameterFit_);
}

// The signal carries no list, so the lines must be in place before it. The reference uuid is not
// touched and can name a line that is gone; clean() clears it separately.
void Spectrum::setLines(DovArerevid::LineList lines) {
    lines_ = std::move(lines);
    linesStateChange_.send(Signal{});
}

// Building the publisher under the lock gives concurrent first callers the same object. The
// returned reference refers to the stored publisher and is good until setReferenceLinePublished()
// replaces it.
const Support::Publisher<Spectrum::LinePtr>& Spectrum::referenceLinePublished() {
    const std::weak_ptr<Spectrum> weak = weak_from_this();
    return *referenceLinePublished_.withLock([&](std::shared_ptr<const Support::Publisher<LinePtr>>& stored) {
        if (!stored) {
            stored = std::make_shared<const Support::Publisher<LinePtr>>(
                [weak](Support::Subscriber<LinePtr> subscriber) -> Support::Cancellable {
                    const auto self = weak.lock();
                    // The publisher can outlive the spectrum; subscribing then yields an empty
                    // handle and no value.
                    if (!self) return Support::Cancellable();
                    // The subject runs one subscriber's callbacks one at a time.
                    auto previous = std::make_shared<std::optional<std::optional<Support::UUID>>>();
                    return self->referenceLineUUID_.sink(
                        [weak, previous, subscriber](const std::optional<Support::UUID>& uuid) {
                            // The outer optional is empty until something was delivered, so a
                            // first "no reference" still goes through. The sequence none, none, A,
                            // A, none is delivered as none, A, none.
                            if (*previous && **previous == uuid) return;
                            *previous = uuid;
                            LinePtr found;
                            // The lookup runs when the uuid is sent, on the sending thread, and
                            // only the delivery is queued. A line added afterwards is not found
                            // until another uuid is sent, so the lines should be set before the
                            // reference.
                            if (const auto spectrum = weak.lock(); spectrum && uuid)
                                for (const auto& line : spectrum->lines_)
                                    if (line && line->id() == *uuid) {
                                        found = line;
                                        break;
                                    }
                            Support::MainQueue::async([subscriber, found] { subscriber.send(found); });
                        });
                });
        }
        return stored;
    });
}

namespace {

// Subscribes to `publisher` and sends each value into the subject of the
// property `member` of the spectrum, as long as the spectrum exists.
template <typename T, typename Member>
Support::Cancellable route(const std::weak_ptr<Spectrum>& weak, const Support::Publisher<T>& publisher, Member member) {
    // An empty publisher gives an empty handle, so assigning one merely ends the previous route.
    if (!publisher) return Support::Cancellable();
    return publisher({[weak, member](const T& value) {
                          // The spectrum is locked anew for each value; values arriving after its
                          // release are dropped.
                          if (const auto self = weak.lock()) ((*self).*member)().send(value);
                      },
                      {}});
}

} // namespace

void Spectrum::assignReferenceLineUUID(Support::Publisher<std::optional<Support::UUID>> publisher) {
    // Cancelled before the new subscription so that the old and new publishers do not both feed
    // the property. The other two routes follow the same order.
    referenceLineUUIDRoute_.cancel();
    referenceLineUUIDRoute_ = route(weak_from_this(), publisher, &Spectrum::referenceLineUUIDPublisher);
}

void Spectrum::assignStretchMatchesFit(Support::Publisher<bool> publisher) {
    stretchMatchesFitRoute_.cancel();
    stretchMatchesFitRoute_ = route(weak_from_this(), publisher, &Spectrum::stretchMatchesFitPublisher);
}

void Spectrum::assignDidChange(Support::Publisher<bool> publisher) {
    didChangeRoute_.cancel();
    didChangeRoute_ = route(weak_from_this(), publisher, &Spectrum::didChangePublisher);
}

void Spectrum::setReferenceLinePublished(Support::Publisher<LinePtr> publisher) {
    // The wrapper is never null, so even an empty publisher counts as set and keeps
    // referenceLinePublished() from building its own.
    referenceLinePublished_.write(std::make_shared<const Support::Publisher<LinePtr>>(std::move(publisher)));
}

std::shared_ptr<SpectrumInfo> Spectrum::info() {
    const std::weak_ptr<Spectrum> weak = weak_from_this();
    return info_.withLock([&](std::shared_ptr<SpectrumInfo>& stored) {
        // Created under the lock, so two threads asking first receive the same row.
        if (!stored) stored = std::make_shared<SpectrumInfo>(weak);
        return stored;
    });
}

// Storing null makes the next info() create a new row.
void Spectrum::setInfo(std::shared_ptr<SpectrumInfo> info) { info_.write(std::move(info)); }

// ---- property views ----

std::optional<double> Spectrum::eventSCLK() const { return eventTime().sclk(); }

void Spectrum::setEventSCLK(std::optional<double> sclk) {
    // The reference is switched before the value is set; each step locks the box on its own.
    eventTime_.modify([](Spice::EventTime& time) { time.reference = Spice::EventTime::Reference::sclk; });
    eventTime_.modify([&](Spice::EventTime& time) { time.setSclk(sclk); });
}

std::optional<double> Spectrum::eventJulianDay() const { return eventTime().julianDay(); }

void Spectrum::setEventJulianDay(std::optional<double> julianDay) {
    eventTime_.modify([&](Spice::EventTime& time) { time.setJulianDay(julianDay); });
}

// An accelerator object alone is not enough, because copyAcceleratorValues() can create one that
// has no waveform.
bool Spectrum::hasLabData() const {
    const auto lab = accelerator();
    if (!lab) return false;
    const auto waveform = lab->waveform();
    return waveform && waveform->samplingPoints() > 0;
}

bool Spectrum::hasAuxiliaryData() const {
    const auto channels = auxiliary();
    return channels && !channels->isEmpty();
}

std::string Spectrum::note() const {
    return notes_.withLock([](const std::optional<std::vector<std::string>>& notes) {
        return notes && !notes->empty() ? notes->front() : std::string();
    });
}

void Spectrum::setNote(std::string text) {
    notes_.modify([&](std::optional<std::vector<std::string>>& notes) {
        // With no list or an empty one the text is dropped; a first entry has to come from
        // setNotes() or modifyNotes().
        if (notes && !notes->empty()) notes->front() = std::move(text);
    });
}

} // namespace Events
