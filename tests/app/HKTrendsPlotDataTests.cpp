/*
 * Checks how housekeeping values become plot series, value texts and CSV rows. The plot tests go
 * through series(), which feeds PlotData::make, and then read the line, ranges, annotations or
 * command marks it produced. Separate pieces of a line share one array with NaN entries as breaks,
 * and x and y must carry these at the same index. finishPlotData has to run after the series are
 * added, since it sorts them and sets the common time range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include <fmt/format.h>

#include "app/project/Project.hpp"
#include "app/time/TimeSetup.hpp"
#include "app/trends/HKTrendsCSV.hpp"
#include "app/trends/HKTrendsPlotData.hpp"
#include "app/trends/HKValuePopOverModel.hpp"
#include "spice/TimeConversions.hpp"

using namespace Corvale;
using DataPlot::PlotRange;
using DataPlot::PlotTheme;
using PacketDecoder::PacketItemUnit;

namespace {

HKChannel channel(PacketItemUnit unit = PacketItemUnit::volt, double scale = 1) {
    HKChannel c;
    c.key = "V1";
    c.description = "Board voltage";
    c.unit = unit;
    c.scale = scale;
    return c;
}

HKTrendsPlotData::PlotData series(std::vector<double> x, std::vector<double> y, PlotRange user = {0, 10},
                                  PacketItemUnit unit = PacketItemUnit::volt, PlotTheme theme = PlotTheme::black,
                                  const std::optional<HKChannelConfig>& config = std::nullopt,
                                  const std::vector<CommandEvent>& commands = {},
                                  const TimeSetup* timeSetup = nullptr) {
    return HKTrendsPlotData::PlotData::make(0, x, y, commands, timeSetup, channel(unit), config, theme, user, false);
}

// Entries as text, NaN as "-".
std::string text(const std::vector<double>& values) {
    std::string out;
    for (const double v : values)
        out += (std::isnan(v) ? std::string("-") : fmt::format("{:.1f}", v)) + " ";
    return out;
}

} // namespace

TEST(HKTrendsPlotData, BreaksTheLineAtGaps) {
    // A break goes in where a step exceeds three times the median of the positive steps. In the
    // fourth row these are 1 and 8 with median 4.5, so 8 stays under 13.5 and the line holds; in
    // the sixth, 17 and 19 exceed 3 × 2.
    const struct {
        std::vector<double> times;
        std::string x;
    } cases[] = {
        {{0, 1, 2, 10, 11}, "0.0 1.0 2.0 - 10.0 11.0 "},            // median step 1, one gap of 8
        {{0, 10}, "0.0 10.0 "},                                     // two samples: no gap test
        {{0, 1, 2, 5, 6}, "0.0 1.0 2.0 5.0 6.0 "},                  // 3 is not more than 3 × 1
        {{0, 1, 1, 1, 9}, "0.0 1.0 1.0 1.0 9.0 "},                  // only positive steps count: median 4.5
        {{4, 4, 4}, "4.0 4.0 4.0 "},                                // no positive step
        {{0, 2, 3, 20, 21, 40}, "0.0 2.0 3.0 - 20.0 21.0 - 40.0 "}, // median 2
        {{0, 1, 3, 4, 20}, "0.0 1.0 3.0 4.0 - 20.0 "},              // even count: median 1.5
    };
    for (const auto& c : cases) {
        const auto s = series(c.times, std::vector<double>(c.times.size(), 1.0));
        EXPECT_EQ(text(s.x), c.x);
        ASSERT_EQ(s.y.size(), s.x.size());
        for (size_t i = 0; i < s.x.size(); ++i)
            EXPECT_EQ(std::isnan(s.x[i]), std::isnan(s.y[i]));
    }
}

TEST(HKTrendsPlotData, RangesTitlesAndAnnotations) {
    // Values that vary are widened by half their span each way: 1 to 3 becomes 0 to 4. A flat line
    // takes its margins from the height of the user range, 2 % below and 10 % above: 5 with 0 to
    // 100 gives 3 to 15. The title is annotated in each row, the statistics only from two values
    // on.
    const struct {
        std::vector<double> values;
        PlotRange user;
        PlotRange automatic;
        bool flatline;
        size_t annotations;
    } cases[] = {
        {{5, 5, 5}, {0, 100}, {3, 15}, true, 2},
        {{1, 3}, {0, 10}, {0, 4}, false, 2},
        {{}, {0, 10}, {-0.5, 1.5}, false, 1},
        {{7}, {0, 10}, {6.8, 8}, true, 1},
        // A user range of no height on a flat line still gives a range with height.
        {{5, 5}, {0, 0}, {4.5, 6.5}, true, 2},
    };
    for (const auto& c : cases) {
        std::vector<double> times(c.values.size());
        for (size_t i = 0; i < times.size(); ++i)
            times[i] = double(i);
        const auto s = series(times, c.values, c.user);
        EXPECT_NEAR(s.yAutomaticRange.x0, c.automatic.x0, 1e-12) << s.yAutomaticRange.x0;
        EXPECT_NEAR(s.yAutomaticRange.x1, c.automatic.x1, 1e-12) << s.yAutomaticRange.x0;
        EXPECT_GT(s.yAutomaticRange.length(), 0);
        EXPECT_EQ(s.flatline, c.flatline);
        EXPECT_EQ(s.annotations.size(), c.annotations);
        EXPECT_EQ(s.yUserRange, c.user);
    }
    // Statistics text without a blank before the unit; none without a unit symbol.
    EXPECT_EQ(series({0, 1}, {1, 3}).annotations[1].text, "(2.0±1.4)V");
    const auto plain = series({0, 1}, {1, 3}, {0, 10}, PacketItemUnit::none, PlotTheme::white);
    // The deviation is the sample one, dividing by n - 1: for 1 and 3 it is √2, shown as 1.4,
    // where dividing by n would give 1.0.
    EXPECT_EQ(plain.annotations[1].text, "(2.0±1.4)");
    EXPECT_EQ(plain.yTitle, "()");
    EXPECT_EQ(series({0}, {1}, {0, 1}, PacketItemUnit::celcius).yTitle, "(°C)");
    // Title and colours: the description and the default colour, or the configuration's.
    const auto s = series({0}, {1});
    EXPECT_EQ(s.title, "Board voltage");
    EXPECT_EQ(s.color, Colours::Color(Colours::ColorCase::cornflowerBlueCrayola, 1));
    EXPECT_EQ(s.annotations[0].text, "Board voltage");
    // Annotation text contrasts with the theme: white for the black theme, black for the white and
    // print themes.
    EXPECT_EQ(s.annotations[0].color, Colours::Color(Colours::ColorCase::macOsWhite, 1));
    EXPECT_EQ(plain.annotations[0].color, Colours::Color(Colours::ColorCase::macOsBlack, 1));
    const auto configured = series({0}, {1}, {0, 1}, PacketItemUnit::volt, PlotTheme::print,
                                   HKChannelConfig{"V1", "Main bus", {0.2, 0.4, 0.6, 1}, {0, 1}});
    EXPECT_EQ(configured.title, "Main bus");
    EXPECT_EQ(configured.color, Colours::Color::custom(0.2, 0.4, 0.6, 1));
    EXPECT_EQ(configured.annotations[0].color, Colours::Color(Colours::ColorCase::macOsBlack, 1));
}

TEST(HKTrendsPlotData, CommandLinesSkipCommandsWithoutADate) {
    auto project = std::make_shared<Project>();
    project->spectrometerFamily.write("TAVO");
    // The epoch lets the time set-up turn instrument times into dates: with epoch 0, instrument
    // time 100 is Date(100), the value compared below.
    project->instrumentClockEpoch.write(Support::Date(0.0));
    const TimeSetup timeSetup(project);
    std::vector<CommandEvent> commands(3);
    commands[0].instrumentTime = 100;
    commands[1].instrumentTime = std::numeric_limits<double>::infinity(); // no Julian day
    commands[2].instrumentTime = 200;
    const auto s =
        series({0, 1}, {1, 2}, {0, 10}, PacketItemUnit::volt, PlotTheme::black, std::nullopt, commands, &timeSetup);
    // Each dated command takes three entries, its time twice and a NaN, which gives a vertical
    // line over the user range 0 to 10 and then a break. Two of the three commands have a date,
    // hence 6.
    ASSERT_EQ(s.xCommands.size(), 6u);
    ASSERT_EQ(s.yCommands.size(), 6u);
    const double first = *Spice::date2jd(Support::Date(100.0));
    EXPECT_NEAR(s.xCommands[0], first, 1e-9);
    EXPECT_EQ(s.xCommands[0], s.xCommands[1]);
    EXPECT_TRUE(std::isnan(s.xCommands[2]));
    EXPECT_GT(s.xCommands[3], first);
    EXPECT_EQ(text(s.yCommands), "0.0 10.0 - 0.0 10.0 - ");
    // The entry read is 3 × the first argument + the second: entry 2 is a NaN, entry 4 is 10, and
    // entry 6 is past the end.
    EXPECT_FALSE(s.commandValue(0, 2));
    EXPECT_EQ(s.commandValue(1, 1), 10.0);
    EXPECT_FALSE(s.commandValue(2, 0));
}

TEST(HKTrendsPlotData, FinishingOrdersSeriesAndPointsAreChecked) {
    HKTrendsPlotData data;
    for (const int id : {0, 2, 1}) {
        auto s = series({double(id), double(id) + 5, double(id) + 10}, {1, 2, 3});
        s.id = id;
        data.plotData.push_back(s);
    }
    data.finishPlotData();
    EXPECT_EQ(data.plotData[0].id, 2);
    EXPECT_EQ(data.plotData[1].id, 1);
    EXPECT_EQ(data.plotData[2].id, 0);
    EXPECT_EQ(data.xRange, PlotRange(0, 12));

    // A point outside the time range or the series' y range comes back as (0, 0), as does one with
    // too few numbers.
    const struct {
        std::vector<double> point;
        DataPlot::PlotPoint result;
    } cases[] = {
        {{0, 0}, {0, 0}}, {{12, 10}, {12, 10}},           {{5, 5}, {5, 5}}, {{12.5, 5}, {0, 0}}, {{5, 10.5}, {0, 0}},
        {{5}, {0, 0}},    {{std::nan(""), 3, 4}, {3, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data.point(c.point, 0, false), c.result) << c.point.size();
    // The automatic range of a series of 1 to 3 is (0, 4).
    EXPECT_EQ(data.point(std::vector<double>{5, 8}, 0, true), DataPlot::PlotPoint(0, 0));
    EXPECT_EQ(data.point(std::vector<double>{5, 3.5}, 0, true), DataPlot::PlotPoint(5, 3.5));

    HKTrendsPlotData empty;
    empty.plotData.push_back(series({}, {}));
    empty.finishPlotData();
    // With no samples the range stays inverted, from +infinity to -infinity, so code that uses it
    // must not take x0 ≤ x1 for granted after finishing.
    EXPECT_EQ(empty.xRange.x0, std::numeric_limits<double>::infinity());
    EXPECT_EQ(empty.xRange.x1, -std::numeric_limits<double>::infinity());
}

TEST(HKValuePopOverModel, ValueTexts) {
    // Only the first two statistics, mean and deviation, are shown, with two decimals, and they
    // are scaled like the value: 1.5, 1 and 0.25 at scale 2 give 3.00, 2.00 and 0.50. The unit
    // none drops the value itself but not the statistics.
    const struct {
        PacketItemUnit unit;
        double scale;
        double value;
        std::optional<std::vector<double>> statistics;
        std::string text;
    } cases[] = {
        {PacketItemUnit::volt, 1, 3.14159, std::nullopt, "3.14 V"},
        {PacketItemUnit::milliAmpere, 1, 12.345, std::nullopt, "12.3 mA"},
        {PacketItemUnit::ampere, 1, 0.5, std::nullopt, "0.50 A"},
        {PacketItemUnit::celcius, 1, 21.0, std::vector<double>{20.0, 0.5, 0.25, 0, 0}, "21.0 °C (20.00±0.50)°C"},
        {PacketItemUnit::none, 1, 4, std::nullopt, ""},
        {PacketItemUnit::none, 1, 4, std::vector<double>{1, 2, 4, 0, 0}, " (1.00±2.00)"},
        {PacketItemUnit::volt, 2, 1.5, std::vector<double>{1, 0.25, 0, 0, 0}, "3.00 V (2.00±0.50)V"},
    };
    for (const auto& c : cases) {
        HkValue value;
        value.value = c.value;
        EXPECT_EQ(HKValuePopOverModel::valueText(value, channel(c.unit, c.scale), c.statistics), c.text);
    }
}

TEST(HKTrendsCSV, RowsReadBackWithPythonsCsvModule) {
    HKTrendsCSV::Channel first{channel(PacketItemUnit::volt, 2), {}};
    // The comma forces the key to be quoted; csv.reader must give it back as one field.
    first.channel.key = "BUS,V";
    HkValue late, early;
    late.generationJD = 2451910.75;
    late.generationDate = Support::Date(21600.25);
    late.value = 0.1;
    early.generationJD = 2451910.5;
    early.generationDate = Support::Date(0.0);
    early.value = 1.0 / 3;
    // Put in out of time order; the script expects the earlier sample in the first data row.
    first.values = {late, early};
    HKTrendsCSV::Channel second{channel(PacketItemUnit::celcius), {early}};
    second.channel.key = "TEMP";
    const auto text = HKTrendsCSV::text({first, second});
    EXPECT_EQ(HKTrendsCSV::utcText(Support::Date(21600.25)), "2001-01-01T06:00:00.250Z");
    // Half a millisecond before the reference date must fall in the previous year; cutting toward
    // zero would give midnight instead.
    EXPECT_EQ(HKTrendsCSV::utcText(Support::Date(-0.0005)), "2000-12-31T23:59:59.999Z");

    const auto folder = std::filesystem::temp_directory_path() / ("trends-csv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // Binary mode keeps the line ends as written, and leaving the block closes the file before
        // python3 opens it.
        std::ofstream out(folder / "t.csv", std::ios::binary);
        out << text;
    }
    // The values are compared for exact equality, so numbers must be written with enough digits to
    // read back as the same double, 2 × (1/3) included.
    const std::string script =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
        "assert rows[0]==['key','utc','julianDay','value','unit'],rows[0]\n"
        "assert [r[0] for r in rows[1:]]==['BUS,V','BUS,V','TEMP'],rows\n"
        "assert rows[1][1]=='2001-01-01T00:00:00.000Z' and rows[2][1]=='2001-01-01T06:00:00.250Z',rows\n"
        "assert float(rows[1][3])==2*(1/3) and float(rows[2][3])==0.2 and rows[2][4]=='V',rows\n"
        "assert float(rows[2][2])==2451910.75 and rows[3][4]=='\\u00b0C',rows\n"
        "assert open(sys.argv[1],'rb').read().count(b'\\r')==0\n";
    {
        std::ofstream out(folder / "check.py");
        out << script;
    }
    const auto command = "/usr/bin/python3 " + (folder / "check.py").string() + " " + (folder / "t.csv").string();
    EXPECT_EQ(std::system(command.c_str()), 0) << text;
    std::filesystem::remove_all(folder);
}
