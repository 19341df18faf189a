/*
 * Checks the `DataSet` record by itself: its defaults, its faithful storage of given values,
 * identity by id, copying, and access from two threads. Values enter as a `Properties` bundle or
 * through `write` on a single field, and come back through `read` or `properties`. Comparisons of
 * content go through `properties()`, because `==` on the data sets looks at the id alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <unordered_set>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "datasets/DataSet.hpp"

using namespace DataSets;
using CustomUnits::UnitElectricPotentialDifference;
using CustomUnits::UnitLength;
using CustomUnits::UnitTemperature;

namespace {

TEST(DataSet, NewRecordHoldsTheDefaults) {
    // The clock is read before and after construction, so the default dates can be bounded without
    // knowing them exactly.
    const auto before = Support::Date::now();
    const DataSet set;
    const auto after = Support::Date::now();
    EXPECT_EQ(set.name.read(), "");
    EXPECT_EQ(set.campaign.read(), "");
    EXPECT_EQ(set.experimenter.read(), "");
    EXPECT_EQ(set.labOperator.read(), "");
    EXPECT_EQ(set.processor.read(), "");
    EXPECT_EQ(set.description.read(), "Better data is the enemy of good data");
    EXPECT_EQ(set.calibrationRating.read(), Quality::fair);
    EXPECT_EQ(set.dustSource.read(), ImpactType::unknown);
    EXPECT_EQ(set.polarity.read(), IonType::undefined);
    // Pins the number behind the default case as well as its name.
    EXPECT_EQ(Support::rawValue(set.polarity.read()), 2);
    EXPECT_FALSE(set.datasetIdentifier.read());
    const auto recorded = set.recorded.read();
    ASSERT_EQ(recorded.size(), 2u);
    for (const auto date : recorded) {
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
    }
    // Equal dates are allowed, since both may be made within one clock tick.
    EXPECT_LE(recorded[0], recorded[1]);
    // Absent, not empty.
    EXPECT_FALSE(set.impactLoaction.read());
    EXPECT_FALSE(set.impactAngle.read());
    EXPECT_FALSE(set.impactTarget.read());
    EXPECT_FALSE(set.acceleratorPotential.read());
    EXPECT_FALSE(set.createdAt.read());

    const DataSet other;
    // Each new record gets ids of its own, which also makes two default records unequal.
    EXPECT_NE(set.id.read(), other.id.read());
    EXPECT_NE(set.instrumentID.read(), other.instrumentID.read());
    EXPECT_FALSE(set == other);
}

TEST(DataSet, KeepsWhatItIsGivenUnitsIncluded) {
    DataSet::Properties given;
    given.name = "";
    // Removes the two default dates; an empty list has to stay empty.
    given.recorded = {};
    given.impactLoaction = std::vector<LengthMeasurement>{};
    given.impactTarget = "";
    given.description = "";
    given.acceleratorPotential = PotentialMeasurement(30, UnitElectricPotentialDifference::kilovolts());
    given.impactDistance = CustomUnits::millimeters(12.5);
    given.instrumentTemperature = TemperatureMeasurement(21.5, UnitTemperature::celsius());
    given.datasetIdentifier = -7;
    const DataSet set(given);
    EXPECT_EQ(set.properties(), given);
    EXPECT_EQ(set.acceleratorPotential.read()->unit->symbol(), "kV");
    // The amount stays 30 in kV and is not rewritten as 30000 V; conversion happens only when a
    // remote record is made.
    EXPECT_EQ(set.acceleratorPotential.read()->value, 30);
    EXPECT_EQ(set.impactDistance.read()->unit->symbol(), "mm");
    EXPECT_EQ(set.instrumentTemperature.read()->unit->symbol(), "°C");
    // A present but empty list must not collapse into an absent one, and the same goes for the
    // empty text below.
    EXPECT_EQ(set.impactLoaction.read(), std::vector<LengthMeasurement>{});
    EXPECT_EQ(set.impactTarget.read(), "");
    EXPECT_TRUE(set.recorded.read().empty());
}

TEST(DataSet, EqualAndHashedByIdAlone) {
    DataSet::Properties a;
    a.name = "first";
    a.dustSource = ImpactType::laser;
    DataSet::Properties b;
    // The shared id is the only thing that makes `first` and `second` equal, since name and dust
    // source differ.
    b.id = a.id;
    b.name = "second";
    const DataSet first(a), second(b), third(DataSet::Properties{});
    EXPECT_TRUE(first == second);
    EXPECT_EQ(std::hash<DataSet>()(first), std::hash<DataSet>()(second));
    EXPECT_EQ(std::hash<DataSet>()(first), std::hash<Support::UUID>()(a.id));

    DataSet::Properties c = a; // differs from a only in id
    c.id = Support::UUID();
    EXPECT_FALSE(first == DataSet(c));
    EXPECT_FALSE(first == third);
}

TEST(DataSet, CopyIsEqualButIndependent) {
    DataSet::Properties values;
    values.name = "Run 7";
    values.impactLoaction = std::vector{CustomUnits::meters(1), CustomUnits::meters(2)};
    values.acceleratorPotential = CustomUnits::volts(3e6);
    const auto source = DataSet::make(values);
    const auto copy = source->copy();
    // A separate object with the same id, hence equal and with the same hash.
    EXPECT_NE(copy.get(), source.get());
    EXPECT_TRUE(*copy == *source);
    EXPECT_EQ(std::hash<DataSet>()(*copy), std::hash<DataSet>()(*source));
    EXPECT_EQ(copy->properties(), source->properties());

    // Changes are made on both sides in turn, because storage shared in either direction would
    // carry them across.
    copy->name.write("changed");
    copy->impactLoaction.write(std::nullopt);
    EXPECT_EQ(source->name.read(), "Run 7");
    EXPECT_EQ(source->impactLoaction.read()->size(), 2u);
    source->campaign.write("only the source");
    EXPECT_EQ(copy->campaign.read(), "");
}

// A reader on another thread sees whole values only, and the last one once
// the writer has finished.
TEST(DataSet, ReadsOnAnotherThreadSeeWholeWrites) {
    const auto set = DataSet::make();
    constexpr int writes = 2000;
    std::unordered_set<std::string> written;
    // Holds every value the writer will use, for example 64 times 'b' followed by "27" for i = 27.
    // A mixture of two writes would not normally be in the set. It is filled before the reader
    // starts, so the reader can search it without a lock.
    for (int i = 0; i < writes; ++i)
        written.insert(std::string(64, char('a' + i % 26)) + std::to_string(i));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            const auto name = set->name.read();
            // The empty name is the default before the first write and therefore valid.
            if (!name.empty() && !written.contains(name)) ++torn;
        }
    });
    std::string last;
    for (int i = 0; i < writes; ++i) {
        last = std::string(64, char('a' + i % 26)) + std::to_string(i);
        set->name.write(last);
    }
    // Ends the reader's loop; joining it before `torn` is read makes the count final.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    std::string seen;
    // Reads from a new thread after the last write. The join completes the assignment to `seen`
    // before it is compared.
    std::thread([&] { seen = set->name.read(); }).join();
    EXPECT_EQ(seen, last);
}

} // namespace
