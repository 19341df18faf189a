// The diagnostic text of a data set: four lines, each property read when its
// piece is built, the instrument, target and material looked up.

#include "Chemistry/samples/Material.hpp"
#include "Chemistry/samples/Target.hpp"
#include "Instruments/spectrometer/Spectrometer.hpp"
#include "datasets/DataSet.hpp"

namespace DataSets {

// Building the text can query the reference database up to three times, and a failed look-up also
// writes its own error line to the log.
std::string DataSet::debugDescription() const {
    std::string text = "<" + name.read() + "> (" + id.read().uuidString() + ") campaign: " + campaign.read();
    if (const auto identifier = datasetIdentifier.read()) text += " identifier: " + std::to_string(*identifier);
    text += " quality: " + std::string(DovArerevid::description(calibrationRating.read())) + " \n";
    text += " experimenter: " + experimenter.read() + " operattor: " + labOperator.read() +
            " processor: " + processor.read() + "\n";

    // instrument() reads the identifier itself and the next line reads it again for the text.
    const auto spectrometer = instrument();
    const auto instrumentText = instrumentID.read().uuidString();
    // A question mark means the look-up failed; the identifier is still shown so the instrument
    // can be traced. No line break follows, because the target shares this line and ends it.
    text += spectrometer ? " instrument: " + spectrometer->familyAndVersion() + " (" + instrumentText + ")"
                         : " instrument: ? (" + instrumentText + ")";

    // Three outcomes are kept apart: a name for a target that was found, "?" for an identifier
    // that could not be resolved, and "not assigned" for no identifier.
    if (const auto targetID = impactTargetID.read()) {
        const auto found = target();
        text += found ? " target: " + found->name() + " (" + targetID->uuidString() + ")\n"
                      : " target: ? (" + targetID->uuidString() + ")\n";
    } else {
        text += " target: not assigned\n";
    }

    text += " polarity: " + std::string(Support::description(polarity.read())) +
            " dust source: " + std::string(DovArerevid::description(dustSource.read()));

    if (const auto materialID = projectileMaterialID.read()) {
        const auto found = projectileMaterial();
        text += found ? " material: " + found->name + " (" + materialID->uuidString() + ")\n"
                      : " material: ? (" + materialID->uuidString() + ")\n";
    } else {
        text += " material: not assigned\n";
    }
    return text;
}

} // namespace DataSets
