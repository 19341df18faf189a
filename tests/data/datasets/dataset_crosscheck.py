#!/usr/bin/python3
# Reads a data set's keyed form with Python's json or plistlib, checks it
# against the record the tests build (fullRecord / emptyRecord in
# DataSetCodingTests.cpp) and writes what it read back in the same format.
# Usage: dataset_crosscheck.py {json|plist} {full|empty} IN OUT; exit 0 when
# the record matched and was written.
import datetime
import json
import plistlib
import sys

WRITING_ORDER = [
    "id", "instrumentID", "name", "campaign", "datasetIdentifier", "recorded", "experimenter",
    "labOperator", "processor", "dustSource", "polarity", "description", "projectileMaterialID",
    "instrumentAccelerationVoltage", "instrumentReflectronVoltage", "instrumentDetectorVoltage",
    "instrumentTemperature", "impactLoaction", "impactAngle", "impactTarget", "impactTargetID",
    "impactDistance", "acceleratorPotential", "lineTypeLibraryID", "compositionTypeLibraryID",
    "spectrumTemplateID", "calibrationRating", "instrumentFocusingVoltage1", "instrumentFocusingVoltage2",
    "instrumentFocusingVoltage3", "createdAt", "updatedAt",
]
def uuid(n):
    return "6F1C2B0A-0000-4000-8000-%012d" % n

def measurement(value, symbol, coefficient, constant=0):
    return {"value": value, "unit": {"symbol": symbol,
                                     "converter": {"coefficient": coefficient, "constant": constant}}}

def full_record(date):
    return {
        "id": uuid(1), "instrumentID": uuid(2), "name": "Run 7 \"\u03b1\"", "campaign": "Heidelberg 2024",
        "datasetIdentifier": 42, "recorded": [date(700000000.5), date(700003600.25)],
        "experimenter": "Ann", "labOperator": "Ben", "processor": "Cy", "dustSource": 4, "polarity": 0,
        "description": "Iron grains", "projectileMaterialID": uuid(3),
        "instrumentAccelerationVoltage": measurement(3, "kV", 1000),
        "instrumentReflectronVoltage": measurement(1500, "V", 1),
        "instrumentDetectorVoltage": measurement(-2.5, "kV", 1000),
        "instrumentTemperature": measurement(21.5, "\u00b0C", 1, 273.15),
        "impactLoaction": [measurement(1, "mm", 0.001), measurement(-2, "mm", 0.001), measurement(0.5, "m", 1)],
        "impactAngle": [measurement(30, "\u00b0", 1), measurement(0.5, "rad", 57.29577951308232)],
        "impactTarget": "Silver", "impactTargetID": uuid(4), "impactDistance": measurement(0.25, "m", 1),
        "acceleratorPotential": measurement(2, "MV", 1e6), "lineTypeLibraryID": uuid(5),
        "compositionTypeLibraryID": uuid(6), "spectrumTemplateID": uuid(7), "calibrationRating": 4,
        "instrumentFocusingVoltage1": measurement(100, "V", 1),
        "instrumentFocusingVoltage2": measurement(200, "V", 1),
        "instrumentFocusingVoltage3": measurement(300, "mV", 0.001),
        "createdAt": date(710000000), "updatedAt": date(720000000.5),
    }

def empty_record(date, null):
    record = {key: null for key in WRITING_ORDER}
    record.update({"id": uuid(1), "instrumentID": uuid(2), "name": "", "campaign": "", "recorded": [],
                   "experimenter": "", "labOperator": "", "processor": "", "dustSource": 0, "polarity": 2,
                   "description": "", "calibrationRating": 2})
    return record

def main():
    form, which, source, target = sys.argv[1:5]
    if form == "json":
        with open(source, encoding="utf-8") as f:
            record = json.load(f)
        date, null = (lambda seconds: seconds), None
    else:
        with open(source, "rb") as f:
            record = plistlib.load(f)
        reference = datetime.datetime(2001, 1, 1)
        date, null = (lambda seconds: reference + datetime.timedelta(seconds=seconds)), "$null"
    # Both readers keep the stored order of the keys.
    if list(record) != WRITING_ORDER:
        print("keys out of order:", list(record))
        return 1
    expected = full_record(date) if which == "full" else empty_record(date, null)
    for key in WRITING_ORDER:
        if record[key] != expected[key]:
            print("%s: %r, expected %r" % (key, record[key], expected[key]))
            return 1
    if which == "empty" and sum(1 for key in WRITING_ORDER if record[key] == null) != 20:
        print("expected 20 nulls")
        return 1
    if form == "json":
        with open(target, "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
    else:
        with open(target, "wb") as f:
            plistlib.dump(record, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
    return 0

if __name__ == "__main__":
    sys.exit(main())
