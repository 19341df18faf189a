// The auxiliary waveform editor's model without a window: loading marks
// nothing, edits reach the working copy and mark it, feature types bring
// their default grids, waveform models their parameters, and the caller's
// definition is left alone until OK hands out the edited one.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CustomUnits/units/Measurement+Constructors.hpp"
#include "InstrumentsUI/auxiliary/AuxiliaryDefinitionEditorModel.hpp"
#include "InstrumentsUI/auxiliary/ConversionFormatter.hpp"

using namespace InstrumentsUI;
using Instruments::AuxiliaryElectrodeType;
using Instruments::GridFeatureType;
using Instruments::WaveformDefinition;
using Waveforms::RawDataSource;
using Waveforms::WaveformModel;
using Waveforms::WaveformType;
using Model = AuxiliaryDefinitionEditorModel;

namespace {

// The starting point of most tests here. It is a grid with the noShielding model and five bare
// parameters, so a case only has to state what differs from that.
WaveformDefinition storedDefinition() {
    WaveformDefinition d;
    d.name = "Ion Grid";
    d.unit = "V";
    d.waveformType = WaveformType::ionGridWaveform;
    d.electrodeType = AuxiliaryElectrodeType::grid;
    d.waveformModel = WaveformModel(WaveformModel::Case::noShielding);
    // As read back from storage: parameters without names or formatters.
    for (int i = 0; i < 5; ++i) d.waveformModelParameterInfo.push_back(NumericalMethods::ParameterInfo::make());
    return d;
}

// The suffix tells whether a grid is on ground: "Outer Grid+" is grounded, "Middle Grid-" is not.
// One comparison thus covers names, order and grounding.
std::vector<std::string> gridNames(const Model& m) {
    std::vector<std::string> names;
    for (const auto& row : m.grids()) names.push_back(row->definition().name + (row->definition().isOnGround ? "+" : "-"));
    return names;
}

// One row of the edit table. The definition is altered by stored, loaded, changed by edit, and
// then compared with marks before check looks at the details. An empty stored or check is skipped,
// but edit is called without a test and must be set.
struct EditCase {
    const char* what;
    std::function<void(WaveformDefinition&)> stored; // the definition opened, before loading
    std::function<void(Model&)> edit;
    bool marks;
    std::function<void(Model&)> check;
};

const EditCase editCases[] = {
    {"first load", {}, [](Model&) {}, false, [](Model& m) { EXPECT_EQ(m.definition().name, "Ion Grid"); }},
    {"a text changed and back",
     {},
     [](Model& m) {
         // The mark records that an edit happened, not that the result differs. The first set
         // raises it and the second, back to the loaded text, does not take it away.
         m.name.set("Target");
         m.name.set("Ion Grid");
     },
     true,
     [](Model& m) { EXPECT_EQ(m.definition().name, "Ion Grid"); }},
    {"the same text again", {}, [](Model& m) { m.unit.set("V"); }, false, {}},
    {"low gain waveform takes an electrode",
     {},
     [](Model& m) { m.waveformType.set(WaveformType::lowGainWaveform); },
     true,
     [](Model& m) {
         // The stored definition says grid, so the electrode can only come from the change of
         // waveform type. The value the model shows and the one in the working copy have to move
         // together.
         EXPECT_EQ(m.electrodeType(), AuxiliaryElectrodeType::electrode);
         EXPECT_EQ(m.definition().electrodeType, AuxiliaryElectrodeType::electrode);
     }},
    {"low gain target keeps the grid",
     {},
     [](Model& m) { m.waveformType.set(WaveformType::lowGainTargetWaveform); },
     true,
     [](Model& m) { EXPECT_EQ(m.definition().electrodeType, AuxiliaryElectrodeType::grid); }},
    {"minimum noise 0 on a definition without one",
     {},
     [](Model& m) { m.minimumNoise.set(0); },
     true,
     [](Model& m) { EXPECT_FALSE(m.definition().minimumNoise); }},
    {"negative minimum noise removes it",
     [](WaveformDefinition& d) { d.minimumNoise = 2e-15; },
     [](Model& m) { m.minimumNoise.set(-1e-15); },
     true,
     [](Model& m) { EXPECT_FALSE(m.definition().minimumNoise); }},
    {"positive minimum noise is stored",
     {},
     [](Model& m) { m.minimumNoise.set(3e-15); },
     true,
     [](Model& m) { EXPECT_EQ(m.definition().minimumNoise, 3e-15); }},
    {"triangle grids",
     {},
     [](Model& m) { m.featureType.set(GridFeatureType::triangle); },
     true,
     [](Model& m) {
         // Choosing a feature type fills in a whole set of default grids, although the definition
         // had no sensor before.
         EXPECT_EQ(gridNames(m), (std::vector<std::string>{"Outer Grid+", "Middle Grid-", "Inner Grid+"}));
         // The first new grid becomes the selected one, so the selection does not point at nothing
         // after a rebuild.
         EXPECT_EQ(m.gridID(), m.grids().front()->id());
         // A sensor is made for the grids, with an empty name.
         const auto made = m.makeDefinition();
         // Ends the case here if no sensor was made, because the next lines dereference it.
         ASSERT_TRUE(made.gridSensorDefinition);
         EXPECT_EQ(made.gridSensorDefinition->name, "");
         EXPECT_EQ(made.gridSensorDefinition->featureType, GridFeatureType::triangle);
         EXPECT_EQ(made.gridSensorDefinition->grids.size(), 3u);
     }},
    {"rectangle replaces triangle",
     {},
     [](Model& m) {
         // Two choices in a row show that the second set of grids takes the place of the first:
         // four grids remain, not three plus four.
         m.featureType.set(GridFeatureType::triangle);
         m.featureType.set(GridFeatureType::rectangle);
     },
     true,
     [](Model& m) {
         EXPECT_EQ(gridNames(m), (std::vector<std::string>{"Grid 1+", "Grid 2-", "Grid 3-", "Grid 4+"}));
     }},
    {"none removes the sensor",
     [](WaveformDefinition& d) {
         // A sensor has to be present before loading, or choosing none would have nothing to
         // remove and would be no change.
         d.gridSensorDefinition = Instruments::GridSensorDefinition(
             std::nullopt, "QP", GridFeatureType::qpTarvik, defaultGrids(GridFeatureType::qpTarvik));
     },
     [](Model& m) { m.featureType.set(GridFeatureType::none); },
     true,
     [](Model& m) {
         // Grids, selection and sensor go together; a selection left behind would name a grid that
         // no longer exists.
         EXPECT_TRUE(m.grids().empty());
         EXPECT_FALSE(m.gridID());
         EXPECT_FALSE(m.makeDefinition().gridSensorDefinition);
     }},
    {"2.5 V/pC",
     {},
     [](Model& m) { m.setConversionText("2.5"); },
     true,
     [](Model& m) { EXPECT_EQ(m.definition().conversion, 2.5f * 1e12f); }},
    {"2.5 DN/fC",
     [](WaveformDefinition& d) { d.rawDataSource = RawDataSource::dnSignal; },
     [](Model& m) { m.setConversionText("2.5 DN/fC"); },
     true,
     [](Model& m) {
         // The factor is held per coulomb in single precision. One fC is 1e-15 C, so 2.5 DN/fC
         // becomes 2.5f * 1e15f, and the comparison is exact because both sides are float
         // products.
         EXPECT_EQ(m.definition().conversion, 2.5f * 1e15f);
         // The unit follows the raw data source, which is why this case sets dnSignal before
         // loading. With the default source the same number is read as V/pC and scaled by 1e12f.
         EXPECT_EQ(m.conversionText(), "2.5 DN/fC");
     }},
    {"unreadable factor text",
     {},
     [](Model& m) { m.setConversionText("two"); },
     false,
     [](Model& m) { EXPECT_EQ(m.definition().conversion, 1.0f); }},
    {"an unknown grid",
     {},
     [](Model& m) { m.replaceGrid(Instruments::GridDefinition()); },
     false,
     [](Model& m) { EXPECT_TRUE(m.grids().empty()); }},
    {"a known grid",
     [](WaveformDefinition& d) {
         // The name "T" is there to be found again: editing one grid must not rebuild the sensor
         // and lose its name.
         d.gridSensorDefinition = Instruments::GridSensorDefinition(
             std::nullopt, "T", GridFeatureType::triangle, defaultGrids(GridFeatureType::triangle));
     },
     [](Model& m) {
         // A copy of the second grid that keeps its identity, by which replaceGrid finds the one
         // to replace. A freshly made grid, as in the case before, matches none and is ignored
         // without a mark.
         auto grid = m.grids()[1]->definition();
         grid.name = "G2";
         m.replaceGrid(grid);
     },
     true,
     [](Model& m) {
         EXPECT_EQ(m.grids()[1]->definition().name, "G2");
         EXPECT_EQ(m.makeDefinition().gridSensorDefinition->name, "T");
     }},
    {"reference on clears the alternate one in copy and mirror",
     [](WaveformDefinition& d) { d.isReferenceForAlternateTarget = true; },
     [](Model& m) { m.isReference.set(true); },
     true,
     [](Model& m) {
         // The two reference flags exclude each other. Switching one on has to clear the other in
         // the working copy as well as in the value the model shows, or the two would disagree.
         EXPECT_FALSE(m.definition().isReferenceForAlternateTarget);
         EXPECT_FALSE(m.isReferenceForAlternateTarget());
     }},
    {"alternate reference on clears the reference in copy and mirror",
     [](WaveformDefinition& d) { d.isReference = true; },
     [](Model& m) { m.isReferenceForAlternateTarget.set(true); },
     true,
     [](Model& m) {
         EXPECT_FALSE(m.definition().isReference);
         EXPECT_FALSE(m.isReference());
         EXPECT_TRUE(m.definition().isReferenceForAlternateTarget);
     }},
    {"a parameter edited through its row",
     {},
     [](Model& m) { m.waveformModelParameters()[2]->setRightLimit(5e-5); },
     true,
     [](Model& m) { EXPECT_EQ(m.makeDefinition().waveformModelParameterInfo[2]->limits()[1], 5e-5); }},
};

} // namespace

TEST(AuxiliaryDefinitionEditorModel, EditsTheWorkingCopyAndMarksRealChanges) {
    for (const auto& c : editCases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own definition and model, so no mark or selection carries over to the
        // next.
        auto stored = storedDefinition();
        if (c.stored) c.stored(stored);
        Model model;
        model.update(stored);
        // Checked before the edit, so that a mark seen afterwards is known to come from the edit
        // and not from loading.
        EXPECT_FALSE(model.definitionDidChange());
        c.edit(model);
        EXPECT_EQ(model.definitionDidChange(), c.marks);
        if (c.check) c.check(model);
        // Whatever was edited, the definition handed out keeps the identity of the one that was
        // loaded.
        EXPECT_EQ(model.makeDefinition().uuid, stored.uuid);
    }
}

TEST(AuxiliaryDefinitionEditorModel, MadeEmptyHoldsTheInitialValues) {
    // No update() is called here: these are the values a model has before any definition is
    // loaded.
    Model model;
    EXPECT_EQ(model.waveformType(), WaveformType::targetWaveform);
    EXPECT_EQ(model.channel(), Instruments::AuxiliaryChannel::wf1);
    EXPECT_EQ(model.conversion(), 1.0f);
    EXPECT_TRUE(model.waveformModelParameters().empty());
    EXPECT_FALSE(model.definitionDidChange());
}

TEST(AuxiliaryDefinitionEditorModel, StoredParametersGetTheModelsNamesAndFormatters) {
    // Without formatters: the names and formatters of the model, by position.
    auto stored = storedDefinition();
    Model model;
    model.update(stored);
    // Names are matched to parameters by position alone, so the first stored parameter takes the
    // first name.
    const auto names = WaveformModel(WaveformModel::Case::noShielding).parameterNames();
    ASSERT_EQ(model.waveformModelParameters().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(model.waveformModelParameters()[i]->name(), names[i]);
        EXPECT_NE(model.waveformModelParameters()[i]->info()->formatter(), nullptr);
    }
    // Loading also selects the first parameter row.
    EXPECT_EQ(model.waveformModelParameterID(), model.waveformModelParameters().front()->id());
    // The caller's parameters are not touched.
    EXPECT_FALSE(stored.waveformModelParameterInfo[0]->name());

    // One parameter with a formatter: nothing is renamed.
    auto formatted = storedDefinition();
    // One formatter anywhere in the list switches the naming off for all. Parameter 3 has one, and
    // parameter 0 stays unnamed too.
    formatted.waveformModelParameterInfo[3]->setFormatter(std::make_shared<Support::NumberFormatter>());
    Model kept;
    kept.update(formatted);
    EXPECT_EQ(kept.waveformModelParameters()[0]->name(), "");

    // A list longer than the model's names: named as far as the names go.
    auto longer = storedDefinition();
    // Seven parameters now meet five names: index 4 gets the last name, and 5 and 6 are kept but
    // get neither name nor formatter.
    longer.waveformModelParameterInfo.push_back(NumericalMethods::ParameterInfo::make());
    longer.waveformModelParameterInfo.push_back(NumericalMethods::ParameterInfo::make());
    Model named;
    named.update(longer);
    ASSERT_EQ(named.waveformModelParameters().size(), 7u);
    EXPECT_EQ(named.waveformModelParameters()[4]->name(), names[4]);
    EXPECT_EQ(named.waveformModelParameters()[5]->name(), "");
    EXPECT_EQ(named.waveformModelParameters()[6]->info()->formatter(), nullptr);

    // A user model has no names: every stored parameter stays unnamed.
    auto user = storedDefinition();
    // The list is still five long, so it is not cut down to the number of names, which here is
    // zero.
    user.waveformModel = WaveformModel::userModel(Support::UUID());
    Model unnamed;
    unnamed.update(user);
    EXPECT_EQ(unnamed.waveformModelParameters().size(), 5u);
    EXPECT_EQ(unnamed.waveformModelParameters()[0]->name(), "");
}

TEST(AuxiliaryDefinitionEditorModel, CancelLeavesTheCallersParametersAsTheyWere) {
    auto stored = storedDefinition();
    stored.waveformModelParameterInfo[1]->setValue(2e-6);
    // Taken after the value is set, so it describes exactly what the model is given to load.
    const auto before = stored.waveformModelParameterInfo[1]->json();
    {
        // The inner scope ends the model's life before the final checks, just as dropping the
        // dialog would.
        Model model;
        model.update(stored);
        const auto& row = model.waveformModelParameters()[1];
        row->setValue(7e-6);
        row->setFixed(true);
        row->setLeftLimited(true);
        row->setName("Rise");
        EXPECT_TRUE(model.definitionDidChange());
        // The edits are in the working copy only.
        EXPECT_EQ(model.makeDefinition().waveformModelParameterInfo[1]->value(), 7e-6);
    } // Cancel: the model is dropped
    // Comparing the whole JSON catches more than the value, which is only one of the four things
    // edited above.
    EXPECT_EQ(stored.waveformModelParameterInfo[1]->json(), before);
    EXPECT_EQ(stored.waveformModelParameterInfo[1]->value(), 2e-6);
}

TEST(AuxiliaryDefinitionEditorModel, ChoosingAModelRebuildsItsParameters) {
    Model model;
    model.update(storedDefinition());
    model.waveformModel.set(WaveformModel(WaveformModel::Case::diffuse));
    EXPECT_TRUE(model.definitionDidChange());
    const auto made = model.makeDefinition();
    EXPECT_EQ(made.waveformModel, WaveformModel(WaveformModel::Case::diffuse));
    // The working copy and the rows shown must describe the same parameters after the rebuild.
    ASSERT_EQ(made.waveformModelParameterInfo.size(), model.waveformModelParameters().size());
    EXPECT_EQ(model.waveformModelParameters().front()->name(),
              WaveformModel(WaveformModel::Case::diffuse).parameterNames().front());
    // The baseline trend model touches no parameter row.
    const auto rows = model.waveformModelParameters();
    model.baselineTrendModel.set(Waveforms::TrendingModel::linear);
    EXPECT_EQ(model.waveformModelParameters(), rows);
}

TEST(AuxiliaryDefinitionEditorModel, AModelWithoutParametersStaysUnchosenAndAlerts) {
    // The maker passed in is asked for the parameters of a newly chosen model. This one fails for
    // shielding only and leaves other models to makeParameters, so the failure and the recovery
    // can be tried on one model object.
    Model model([](const WaveformModel& m) -> Model::Parameters {
        if (m == WaveformModel(WaveformModel::Case::shielding)) throw std::runtime_error("no start values");
        return m.makeParameters(true);
    });
    const auto stored = storedDefinition();
    model.update(stored);
    const auto rows = model.waveformModelParameters();
    model.waveformModel.set(WaveformModel(WaveformModel::Case::shielding));

    // The parameters have to be made before the choice is taken over. When that throws, the shown
    // model, the working copy and the rows all stay as they were.
    EXPECT_EQ(model.waveformModel(), WaveformModel(WaveformModel::Case::noShielding));
    EXPECT_EQ(model.definition().waveformModel, WaveformModel(WaveformModel::Case::noShielding));
    EXPECT_EQ(model.waveformModelParameters(), rows);
    // A refused choice is no edit, so it leaves the definition unmarked.
    EXPECT_FALSE(model.definitionDidChange());
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, "Failed to create model parameters for Shielded Impact Plasma model.");
    // The text of the exception becomes the message, while the title names the model that was
    // refused.
    EXPECT_EQ(model.alert()->message, "no start values");
    EXPECT_TRUE(model.presentAlert());

    // The user acknowledges: nothing is left to show.
    model.dismissAlert();
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(model.presentAlert());

    // Another model is still taken.
    model.waveformModel.set(WaveformModel(WaveformModel::Case::diffuse));
    EXPECT_EQ(model.definition().waveformModel, WaveformModel(WaveformModel::Case::diffuse));
}

TEST(AuxiliaryDefinitionEditorModel, ClearingTheAlertStillRaisesPresentAlert) {
    Model model;
    model.update(storedDefinition());
    // Any assignment to alert raises presentAlert, even one that stores nothing. Code that wants
    // to close an alert has to call dismissAlert instead.
    model.alert.set(std::nullopt);
    EXPECT_TRUE(model.presentAlert());
}

TEST(ConversionFormatter, ScalesInSinglePrecision) {
    struct Case {
        RawDataSource source;
        float scale;
        const char* unit;
    };
    // The scales are 1e12 and 1e15 rounded to the nearest float, which is why they are written as
    // 999999995904 and 999999986991104. A scale computed in double would not give these numbers.
    for (const auto& c : {Case{RawDataSource::waveform, 999999995904.0f, " V/pC"},
                          Case{RawDataSource::dnSignal, 999999986991104.0f, " DN/fC"}}) {
        const ConversionFormatter formatter(c.source);
        EXPECT_EQ(formatter.scale(), c.scale);
        // Reading multiplies by the scale and needs no unit in the text.
        EXPECT_EQ(formatter.number("2.5"), 2.5f * c.scale);
        // Writing is the way back: 1.25 times the scale shows as "1.25 V/pC" or "1.25 DN/fC".
        EXPECT_EQ(formatter.string(1.25f * c.scale), std::string("1.25") + c.unit);
        // A unit without a number gives no value, rather than zero.
        EXPECT_FALSE(formatter.number("V/pC"));
    }
}
