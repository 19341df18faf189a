#!/usr/bin/python3
# Reads event records written by the tests with Python's json and plistlib and
# prints what they hold, one "key=value" per line in stored key order.
# Usage: read-records.py json FILE | plist FILE
import json, plistlib, sys

kind, path = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    record = json.load(f) if kind == "json" else plistlib.load(f)

def show(value):
    if isinstance(value, dict) and "value" in value and "unit" in value:
        unit = value["unit"]
        return "%r %s %r" % (float(value["value"]), unit["symbol"], float(unit["converter"]["coefficient"]))
    if isinstance(value, list):
        return "[" + ", ".join(show(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join("%s: %s" % (k, show(v)) for k, v in value.items()) + "}"
    return repr(value)

for key, value in record.items():
    print("%s=%s" % (key, show(value)))
