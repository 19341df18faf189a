#!/usr/bin/python3
# Cross-checks Corvale's coding formats with Python's json and plistlib.
# Usage: coding_crosscheck.py <mode> <file>; exits 0 when the file matches
# (read modes) or after writing it (write modes).
import base64
import datetime
import json
import plistlib
import sys

REFERENCE = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)

def sample_json():
    # The record CodingTest::makeSample() builds, in its JSON form.
    return {
        "name": "grain/1 \"\u03b1\"", "count": -42, "mass": 1.5e-15, "gain": 0.1, "valid": True,
        "charge": -3.25, "ion": -1, "channel": "LG", "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "recorded": 123456789.5, "raw": base64.b64encode(bytes([0, 255, 16, 128, 127])).decode(),
        "values": [1, -2, 9007199254740993, -9223372036854775808], "weights": {"a": 0.1, "b": 2.0},
        "labels": {"-1": "minus one", "3": "three"},
        "references": ["00000000-0000-0000-0000-000000000001", 7], "flags": 200,
    }

def sample_plist(xml):
    # The same record in its property-list form: dates and data are native,
    # XML dates hold whole seconds.
    value = sample_json()
    seconds = 123456789 if xml else 123456789.5
    value["recorded"] = datetime.datetime(2001, 1, 1) + datetime.timedelta(seconds=seconds)
    value["raw"] = bytes([0, 255, 16, 128, 127])
    return value

ARCHIVE_DATA = bytes(range(40))

def archive_header_ok(archive):
    check(archive["$version"] == 100000, "version")
    check(archive["$archiver"] == "NSKeyedArchiver", "archiver")
    check(archive["$objects"][0] == "$null", "$null first")
    check(isinstance(archive["$top"]["root"], plistlib.UID), "root is a UID")

def read_archive_object(archive):
    objects = archive["$objects"]
    def at(uid):
        check(isinstance(uid, plistlib.UID), "reference %r" % (uid,))
        return objects[uid.data]
    def class_of(obj):
        return at(obj["$class"])
    root = at(archive["$top"]["root"])
    check(class_of(root) == {"$classname": "Corvale.Table", "$classes": ["Corvale.Table", "NSObject"]}, "root class")
    check(root["version"] == 2.5 and root["count"] == 3 and root["limited"] is True, "inline members")
    check(at(root["name"]) == "Cassini CDA" and root["title"] == root["name"], "shared string")
    angles = at(root["angles"])
    check(class_of(angles)["$classname"] == "NSArray", "array class")
    check([at(u) for u in angles["NS.objects"]] == [0.0, 10.5, 20], "array elements")
    info = at(root["info"])
    check(class_of(info)["$classname"] == "NSDictionary", "dictionary class")
    check(dict(zip([at(u) for u in info["NS.keys"]], [at(u) for u in info["NS.objects"]])) == {"a": 1, "b": "x"},
          "dictionary entries")
    created = at(root["created"])
    check(class_of(created)["$classname"] == "NSDate" and created["NS.time"] == 1000.0, "date")
    check(root["missing"] == plistlib.UID(0), "null reference")
    child = at(root["child"])
    check(class_of(child)["$classname"] == "Corvale.Point" and child["x"] == 1.0, "child object")

def check(condition, message):
    if not condition:
        print("mismatch:", message, file=sys.stderr)
        sys.exit(1)

def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "read-json":
        with open(path, "rb") as f:
            text = f.read()
        keys = [k for k, _ in json.loads(text, object_pairs_hook=lambda pairs: pairs)]
        check(keys == list(sample_json().keys()), "key order %r" % keys)
        check(json.loads(text) == sample_json(), "values")
    elif mode == "write-json":
        with open(path, "w") as f:
            json.dump(sample_json(), f, indent=1)
    elif mode in ("read-plist-binary", "read-plist-xml"):
        xml = mode.endswith("xml")
        with open(path, "rb") as f:
            text = f.read()
        check(text.startswith(b"<?xml") == xml, "format")
        value = plistlib.loads(text)
        check(list(value.keys()) == list(sample_plist(xml).keys()), "key order %r" % list(value.keys()))
        check(value == sample_plist(xml), "values %r" % value)
    elif mode in ("write-plist-binary", "write-plist-xml"):
        fmt = plistlib.FMT_XML if mode.endswith("xml") else plistlib.FMT_BINARY
        value = sample_plist(False)
        if fmt == plistlib.FMT_XML:
            value["recorded"] = datetime.datetime(2001, 1, 1) + datetime.timedelta(seconds=123456789)
        with open(path, "wb") as f:
            plistlib.dump(value, f, fmt=fmt)
    elif mode == "read-archive-data":
        with open(path, "rb") as f:
            text = f.read()
        check(text.startswith(b"bplist00"), "binary")
        archive = plistlib.loads(text)
        archive_header_ok(archive)
        check(archive["$objects"] == ["$null", ARCHIVE_DATA], "objects")
        check(archive["$top"] == {"root": plistlib.UID(1)}, "top")
    elif mode == "read-archive-object":
        with open(path, "rb") as f:
            archive = plistlib.load(f)
        archive_header_ok(archive)
        read_archive_object(archive)
    elif mode == "write-archive-data":
        archive = {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": plistlib.UID(1)},
                   "$objects": ["$null", ARCHIVE_DATA]}
        with open(path, "wb") as f:
            plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)
    elif mode == "write-archive-object":
        U = plistlib.UID
        objects = ["$null",
                   {"$class": U(2), "values": U(3), "name": U(6), "scale": 1.5, "flag": False},
                   {"$classname": "Legacy.Atom", "$classes": ["Legacy.Atom", "NSObject"]},
                   {"NS.objects": [U(4), U(5)], "$class": U(7)},
                   1, "two",
                   {"NS.string": "Fe", "$class": U(8)},
                   {"$classname": "NSMutableArray", "$classes": ["NSMutableArray", "NSArray", "NSObject"]},
                   {"$classname": "NSMutableString", "$classes": ["NSMutableString", "NSString", "NSObject"]}]
        archive = {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": U(1)}, "$objects": objects}
        with open(path, "wb") as f:
            plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)
    else:
        print("unknown mode", mode, file=sys.stderr)
        sys.exit(2)

if __name__ == "__main__":
    main()
