#!/usr/bin/python3
# Writes the event-record fixtures with Python's own json and plistlib, as an
# independent reference for the keyed forms: python3 make-fixtures.py
import json, plistlib

def m(value, symbol, coefficient):
    return {"value": value, "unit": {"symbol": symbol, "converter": {"coefficient": coefficient, "constant": 0.0}}}

projectile = {
    "mass": m(1e-15, "kg", 1.0), "deltaMass": m(1e-16, "kg", 1.0), "massMethod": 3,
    "bulkMass": None, "deltaBulkMass": m(2e-16, "kg", 1.0),
    "speed": m(5.0, "km/s", 1000.0), "deltaSpeed": m(0.1, "km/s", 1000.0), "speedMethod": 2,
    "radius": m(1.0, "µm", 1e-6), "deltaRadius": m(0.0, "m", 1.0), "radiusMethod": 0,
    "bulkRadius": None, "deltaBulkRadius": None,
    "charge": m(-3.0, "fC", 1e-15), "deltaCharge": m(0.5, "fC", 1e-15), "chargeMethod": 3,
    "density": m(2400.0, "kg/m³", 1.0),
    "impactCharge": m(7e-15, "C", 1.0), "deltaImpactCharge": m(0.0, "C", 1.0),
    "impactLocation": m(0.25, "m", 1.0), "deltaImpactLocation": m(0.0, "m", 1.0),
    "origin": 7,
}
with open("projectile.json", "w", encoding="utf-8") as f:
    json.dump(projectile, f, ensure_ascii=False)
# Property lists have no null: the coding layer writes the "$null" marker.
plist = {k: ("$null" if v is None else v) for k, v in projectile.items()}
with open("projectile.plist", "wb") as f:
    plistlib.dump(plist, f, fmt=plistlib.FMT_BINARY)

event = {
    "id": "6A3F1C2E-9B7D-4E11-8F00-1234567890AB",
    "parameters": [0, {"integerValue": 3, "boolValue": None, "doubleValue": None},
                   60, {"integerValue": None, "boolValue": True, "doubleValue": None},
                   63, {"integerValue": None, "boolValue": None, "doubleValue": 1.0},
                   21, {"integerValue": 10, "boolValue": None, "doubleValue": None}],
    "instrumentTime": 12.5,
    "eventNumber": 4711,
    "eventID": None,
}
with open("processed-event.json", "w") as f:
    json.dump(event, f)
