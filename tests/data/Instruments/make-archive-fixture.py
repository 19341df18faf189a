#!/usr/bin/python3
# Writes python-spectrometer.instrument: a spectrometer archive made with
# plistlib alone (a keyed archive whose root data object is the binary
# property list of the definition's 48 keys), read back by the archive tests.
# Run from this folder; also seeds the archive fuzz target.
import datetime, os, plistlib

def waveform_definition(uuid, channel, waveform_type, name):
    return {
        "uuid": uuid, "channel": channel, "waveformType": waveform_type, "name": name, "shortName": name[:2],
        "symbol": "Q", "unit": "C", "rawDataSource": 1, "rawDataConversionMethod": 1, "fixedGainRecording": True,
        "conversion": 1.0, "conversionTable": "", "minimumNoise": "$null", "electrodeType": 1, "signalType": 0,
        "transmission": 0.5, "hasImpactChargeFeature": False, "impactChargeFeatureIsMaximumAmplitude": False,
        "auxiliaryHasDustChargeFeature": False, "dustChargeIsGridFeatureAmplitude": False,
        "gridSensorDefinition": "$null", "gridToTargetDistance": 0.012, "hasBulge": False, "isReference": False,
        "isReferenceForAlternateTarget": False, "scalingFactor": 1.0, "processingScript": "",
        "waveformModelWithUser": {"none": {}}, "waveformModelParameterInfo": [], "baselineTrendModel": 0,
    }

form = {
    "uuid": "6B1E4C2A-3F5D-4E8B-9A7C-0D1E2F3A4B5C", "catalogVersion": 1.5, "revision": 4,
    "lastSaved": datetime.datetime(2024, 3, 5, 14, 7, 9), "lastRevisedBy": "plistlib",
    "name": "Python sample", "family": "Sample", "version": 7, "spectrometerType": 2, "sensorType": 1,
    "sensorIdentifier": "MCP", "sensorResponseTime": 2e-8, "sensorGain": 1e6, "dynodesNumber": 0,
    "dynodesDefinition": [], "gainStageWaveformDefinition": waveform_definition(
        "11111111-2222-4333-8444-555555555555", 999, 0, "Gain stages"),
    "referenceTime": 1, "targetMaterial": "Gold", "impactTarget": "$null", "polarity": 0, "needsSpiceData": False,
    "spiceSC": -82, "spiceOrigin": 699, "isArticulatable": False, "sensitiveAreaTable": "", "sensitiveArea": 1.0,
    "needsLabData": False, "hasTimeRange": True, "timeRange": [0.0, 6.4e-6], "hasMassRange": False,
    "massRange": [0.0, 500.0], "stretchParameterType": 0, "stretchParameter": 8e-7,
    "stretchParameterRange": [0.0006, 0.000001], "stretchParameterScript": "", "accelerationLength": 0.1,
    "reflectronLength": 0.0, "hasPreprocessedData": False, "hasAdcNoise": True, "adcNoise": [1.5, -0.25, 3e-7],
    "spectrumDefinition": waveform_definition("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE", 999, 1, "Spectrum"),
    "auxiliaryDefinitions": [waveform_definition("12345678-1234-4234-8234-123456789ABC", 3, 6, "Ion grid")],
    "electrodeDefinitions": [
        {"id": 30, "name": "a", "shortName": "a", "symbol": "a", "unit": "V", "type": 1,
         "uuid": "0A1B2C3D-0000-4000-8000-00000000ABC1"},
        {"id": 10, "name": "b", "shortName": "b", "symbol": "b", "unit": "V", "type": 2,
         "uuid": "0A1B2C3D-0000-4000-8000-00000000ABC2"},
        {"id": 20, "name": "c", "shortName": "c", "symbol": "c", "unit": "V", "type": 3,
         "uuid": "0A1B2C3D-0000-4000-8000-00000000ABC3"}],
    "artefacts": [], "orbitObservables": "$null", "eventDataSource": 1, "isGainStage": False, "notes": "$null",
}
inner = plistlib.dumps(form, fmt=plistlib.FMT_BINARY, sort_keys=False)
archive = {
    "$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": plistlib.UID(1)},
    "$objects": ["$null", inner],
}
data = plistlib.dumps(archive, fmt=plistlib.FMT_BINARY, sort_keys=False)
open("python-spectrometer.instrument", "wb").write(data)
seeds = os.path.join("..", "fuzz", "instruments_fuzz")
os.makedirs(seeds, exist_ok=True)
open(os.path.join(seeds, "archive.bin"), "wb").write(data)
open(os.path.join(seeds, "form.bin"), "wb").write(inner)
open(os.path.join(seeds, "truncated.bin"), "wb").write(data[: len(data) // 2])
