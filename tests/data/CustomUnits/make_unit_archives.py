#!/usr/bin/python3
"""Writes keyed archives of units in the NSCoding layout, with plistlib, as
reference input for the unit archive tests: a root unit object with
"NS.symbol" and "NS.converter" (an NSUnitConverterLinear)."""
import os
import plistlib
from plistlib import UID

HERE = os.path.dirname(os.path.abspath(__file__))


def unit_archive(class_name, symbol, coefficient, constant=0.0):
    objects = [
        "$null",
        {"$class": UID(4), "NS.symbol": UID(2), "NS.converter": UID(3)},
        symbol,
        {"$class": UID(5), "NS.coefficient": float(coefficient), "NS.constant": float(constant)},
        {"$classname": class_name, "$classes": [class_name, "NSDimension", "NSUnit", "NSObject"]},
        {"$classname": "NSUnitConverterLinear",
         "$classes": ["NSUnitConverterLinear", "NSUnitConverter", "NSObject"]},
    ]
    return {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": UID(1)}, "$objects": objects}


for name, archive in {
    "kilometers-per-second.archive": unit_archive("NSUnitSpeed", "km/s", 1000),
    "grams-per-cubic-centimeter.archive": unit_archive("UnitDensity", "g/cm\u00b3", 1000),
    "no-converter.archive": {**unit_archive("NSUnitSpeed", "km/s", 1000)},
}.items():
    if name == "no-converter.archive":
        del archive["$objects"][1]["NS.converter"]
    with open(os.path.join(HERE, name), "wb") as f:
        plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)
