/*
 * Checks how a Spectrum stores values, tells subscribers about them and derives views from its
 * parts. Most tests subscribe, change the spectrum and compare the exact sequence received,
 * because the rules differ: polarity and calibration parameters are sent again when set to an
 * equal value, whereas the reference line drops repeats and arrives through the main queue. The
 * last two tests cover the boxes shared with event records and publishers that feed values into
 * the spectrum.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "Support/core/concurrency/MainQueue.hpp"
#include "events/spectrum/Spectrum.hpp"

using Events::Spectrum;

namespace {

// Every value a current-value subject hands to one subscriber.
template <typename T> struct Recorder {
    // Has to stand before subscription: members are initialised in this order, and the subject
    // sends its current value while sink() is still running, which already appends here.
    std::vector<T> values;
    Support::Cancellable subscription;
    // The callback captures this, so a Recorder must stay at the address where it was built.
    explicit Recorder(Support::CurrentValueSubject<T>& subject)
        : subscription(subject.sink([this](const T& value) { values.push_back(value); })) {}
};

} // namespace

TEST(SpectrumAccess, PolarityIsSentOnEveryChange) {
    const auto spectrum = Spectrum::make();
    Recorder<Support::Polarity> sent(spectrum->polaritySubject());
    spectrum->setPolarity(Support::Polarity::positive);
    spectrum->setPolarity(Support::Polarity::dual);
    EXPECT_FALSE(spectrum->positiveSpectrum());
    // The boolean setter chooses between negative and positive, so dual is lost here.
    spectrum->setPositiveSpectrum(false);
    EXPECT_EQ(spectrum->polarity(), Support::Polarity::negative);
    spectrum->setPositiveSpectrum(true);
    using P = Support::Polarity;
    // The first entry is the current value sent on subscribing; the second is the assignment of
    // that same value.
    EXPECT_EQ(sent.values, (std::vector<P>{P::positive, P::positive, P::dual, P::negative, P::positive}));
}

TEST(SpectrumAccess, CalibrationParametersAreSentAfterTheStore) {
    const auto spectrum = Spectrum::make();
    spectrum->storeStretchParameter(2.0); // the builder's spectrometer value, not announced
    Recorder<double> stretch(spectrum->stretchParameterPublisher());
    double seenStored = -1;
    // This also runs once on subscribing. The 7.0 expected below shows that the new value can
    // already be read from the spectrum when it is sent; sending before storing would leave the
    // old one in seenStored.
    auto check =
        spectrum->shiftParameterPublisher().sink([&](const double&) { seenStored = spectrum->shiftParameter(); });
    spectrum->setStretchParameter(3.0);
    spectrum->setStretchParameter(3.0);
    spectrum->setShiftParameter(7.0);
    // The leading 0.0 is what the subject still held, as storing 2.0 directly had bypassed it.
    EXPECT_EQ(stretch.values, (std::vector<double>{0.0, 3.0, 3.0}));
    EXPECT_EQ(seenStored, 7.0);

    Recorder<std::vector<double>> fit(spectrum->stretchParameterFitPublisher());
    // The change is made in place and the whole list is then sent once.
    spectrum->modifyStretchParameterFit([](std::vector<double>& values) { values.push_back(1.0); });
    EXPECT_EQ(fit.values, (std::vector<std::vector<double>>{{0.0, 0.0}, {0.0, 0.0, 1.0}}));
}

TEST(SpectrumAccess, LinesSignalOncePerChange) {
    const auto spectrum = Spectrum::make();
    int signals = 0;
    auto subscription = spectrum->linesStateChange().sink([&](const Spectrum::Signal&) { ++signals; });
    // Discards anything delivered by subscribing itself, so that just the three changes below are
    // counted. Setting the same list again is one of them.
    signals = 0;
    const auto line = DovArerevid::Line::make();
    spectrum->setLines({line});
    spectrum->setLines({line});
    spectrum->modifyLines([](DovArerevid::LineList& lines) { lines.clear(); });
    EXPECT_EQ(signals, 3);
    EXPECT_TRUE(spectrum->lines().empty());
}

TEST(SpectrumAccess, ReferenceLineIsPublishedOnTheMainQueue) {
    // Collects the tasks instead of running them, which lets the test decide when delivery
    // happens. The list is declared before the override that refers to it, so it is destroyed
    // after it.
    std::vector<std::function<void()>> queued;
    Support::MainQueue::Override mainQueue([&](std::function<void()> task) { queued.push_back(std::move(task)); });

    const auto spectrum = Spectrum::make();
    const auto line = DovArerevid::Line::make();
    spectrum->setLines({line});
    const auto& publisher = spectrum->referenceLinePublished();
    EXPECT_EQ(&publisher, &spectrum->referenceLinePublished());

    std::vector<Spectrum::LinePtr> delivered;
    auto subscription = publisher({[&](const Spectrum::LinePtr& l) { delivered.push_back(l); }, {}});
    spectrum->setReferenceLineUUID(line->id());
    spectrum->setReferenceLineUUID(line->id());
    spectrum->setReferenceLineUUID(Support::UUID());
    EXPECT_TRUE(delivered.empty()); // nothing runs until the main queue does
    for (auto& task : queued)
        task();
    // The first null is the state on subscribing, with no reference line chosen. Setting the same
    // UUID twice delivers the line once, and a UUID that matches no line gives null again.
    EXPECT_EQ(delivered, (std::vector<Spectrum::LinePtr>{nullptr, line, nullptr}));

    spectrum->setReferenceLinePublished([](Support::Subscriber<Spectrum::LinePtr>) { return Support::Cancellable(); });
    EXPECT_NE(&publisher, &spectrum->referenceLinePublished());
}

TEST(SpectrumAccess, EventTimeViews) {
    const auto spectrum = Spectrum::make();
    spectrum->setEventJulianDay(2451545.0);
    EXPECT_EQ(spectrum->eventTime().reference, Spice::EventTime::Reference::date);
    ASSERT_TRUE(spectrum->eventJulianDay());
    // The day is converted on the way in and out, so a millionth of a day, about 0.09 s, is
    // allowed.
    EXPECT_NEAR(*spectrum->eventJulianDay(), 2451545.0, 1e-6);

    spectrum->setEventSCLK(1.0e9);
    const auto time = spectrum->eventTime();
    // Setting a clock count switches the reference away from the date, and the count is kept
    // exactly as given.
    EXPECT_EQ(time.reference, Spice::EventTime::Reference::sclk);
    EXPECT_EQ(time.sclkStored, 1.0e9);
}

TEST(SpectrumAccess, NoteIsTheFirstNote) {
    const auto spectrum = Spectrum::make();
    EXPECT_EQ(spectrum->note(), "");
    // setNote replaces an existing first note and does nothing else: a missing list stays missing,
    // an empty one stays empty, and {"a", "b"} becomes {"c", "b"}.
    spectrum->setNote("lost");
    EXPECT_FALSE(spectrum->notes());
    spectrum->setNotes(std::vector<std::string>{});
    spectrum->setNote("lost");
    EXPECT_TRUE(spectrum->notes()->empty());
    spectrum->setNotes(std::vector<std::string>{"a", "b"});
    spectrum->setNote("c");
    EXPECT_EQ(spectrum->notes(), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(spectrum->note(), "c");
}

TEST(SpectrumAccess, PresenceOfLabAndAuxiliaryData) {
    const auto spectrum = Spectrum::make();
    EXPECT_FALSE(spectrum->hasLabData());
    EXPECT_FALSE(spectrum->hasAuxiliaryData());
    // The objects alone don't count as data: this waveform has no samples, and the auxiliary holds
    // no waveform.
    spectrum->setAccelerator(DovArerevid::Accelerator::make(Waveforms::Waveform::make()));
    spectrum->setAuxiliary(DovArerevid::Auxiliary::make());
    EXPECT_FALSE(spectrum->hasLabData());
    EXPECT_FALSE(spectrum->hasAuxiliaryData());
    auto samples = Waveforms::Waveform::make();
    samples->setRawAmplitudes({1.0f, 2.0f});
    samples->setT0({0.0});
    samples->setDt({1.0});
    spectrum->setAccelerator(DovArerevid::Accelerator::make(samples));
    // For the auxiliary a waveform in the list is enough, even one without samples, whereas lab
    // data needed the filled waveform above.
    spectrum->setAuxiliary(DovArerevid::Auxiliary::make({Waveforms::Waveform::make()}));
    EXPECT_TRUE(spectrum->hasLabData());
    EXPECT_TRUE(spectrum->hasAuxiliaryData());
}

TEST(SpectrumAccess, EventRecordsSeeTheSpectrumsOwnBoxes) {
    const auto spectrum = Spectrum::make();
    auto& fields = spectrum->fields();
    // fields() refers to the spectrum's own storage, so a write on either side shows on the other
    // without a copy step.
    fields.nr().write(42);
    EXPECT_EQ(spectrum->nr(), 42);
    EXPECT_EQ(&fields.calibrationState(), &spectrum->calibrationStateBox());
    spectrum->setShiftParameter(5.0);
    spectrum->waveform()->setT0({2.0});
    // Shift 5.0 less start time 2.0 gives 3.0; both were set after fields was obtained, so the
    // result follows later changes.
    EXPECT_EQ(fields.referenceTime(), 3.0);
    EXPECT_EQ(fields.projectile(), spectrum->projectile());
}

TEST(SpectrumAccess, PublishersCanFeedThePublishedValues) {
    const auto spectrum = Spectrum::make();
    Support::Subject<bool> changes;
    // A route is a function that takes a subscriber and returns its subscription; this one passes
    // on whatever the subject sends.
    spectrum->assignDidChange([&](Support::Subscriber<bool> subscriber) {
        return changes.sink([subscriber](const bool& value) { subscriber.send(value); });
    });
    changes.send(true);
    EXPECT_TRUE(spectrum->didChange());
    const auto uuid = Support::UUID();
    spectrum->assignReferenceLineUUID(Support::publisherOf(std::vector<std::optional<Support::UUID>>{uuid}));
    EXPECT_EQ(spectrum->referenceLineUUID(), uuid);
    // A UUID arriving through a publisher also updates the calibration state, not just the stored
    // identifier.
    EXPECT_TRUE(spectrum->calibrationState().contains(Events::CalibrationState::referenceLineSet));
    // A new route replaces the old one.
    spectrum->assignDidChange(Support::publisherOf(std::vector<bool>{false}));
    // The new route has already delivered false; were the old one still connected, this would turn
    // didChange back to true.
    changes.send(true);
    EXPECT_FALSE(spectrum->didChange());
}
