#!/usr/bin/python3
"""Writes colour blobs (keyed archives of one colour object) with plistlib, in
the layouts other programs store colours in, for the colour tests:
- color-srgb.blob: "NSColorSpace" 1, "NSRGB" "0.25 0.5 0.75 1", an sRGB
  "NSCustomColorSpace" (NSID 7);
- color-device-rgb.blob: "NSColorSpace" 2, "NSRGB" "1 0 0" (no alpha);
- color-grey.blob: "NSColorSpace" 3, "NSWhite" "0.5 0.25";
- color-named.blob: "NSColorSpace" 6, catalog "System", name "systemBlueColor",
  with the resolved colour beside it as such archives carry it;
- color-cmyk.blob: "NSColorSpace" 5, "NSCMYK" (a layout not read);
- color-empty.blob: an archive whose root is null;
- color-other-class.blob: an archive whose root is an NSDate.
Run: /usr/bin/python3 tests/data/Chemistry/make_color_blobs.py
"""
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))


def keyed_archive(objects, root=1):
    return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver",
                           "$top": {"root": plistlib.UID(root)}, "$objects": ["$null"] + objects},
                          fmt=plistlib.FMT_BINARY, sort_keys=False)


def color_class(index):
    return {"$classname": "NSColor", "$classes": ["NSColor", "NSObject"]}


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# Object indices count from 1 ("$null" is 0).
write("color-srgb.blob", keyed_archive([
    {"$class": plistlib.UID(2), "NSColorSpace": 1, "NSRGB": b"0.25 0.5 0.75 1\x00",
     "NSCustomColorSpace": plistlib.UID(3)},
    color_class(2),
    {"$class": plistlib.UID(4), "NSID": 7},
    {"$classname": "NSColorSpace", "$classes": ["NSColorSpace", "NSObject"]},
]))
write("color-device-rgb.blob", keyed_archive([
    {"$class": plistlib.UID(2), "NSColorSpace": 2, "NSRGB": b"1 0 0\x00"},
    color_class(2),
]))
write("color-grey.blob", keyed_archive([
    {"$class": plistlib.UID(2), "NSColorSpace": 3, "NSWhite": b"0.5 0.25\x00"},
    color_class(2),
]))
write("color-named.blob", keyed_archive([
    {"$class": plistlib.UID(2), "NSColorSpace": 6, "NSCatalogName": plistlib.UID(3),
     "NSColorName": plistlib.UID(4), "NSColor": plistlib.UID(5)},
    color_class(2),
    "System",
    "systemBlueColor",
    {"$class": plistlib.UID(2), "NSColorSpace": 1, "NSRGB": b"0 0.478 1 1\x00"},
]))
write("color-cmyk.blob", keyed_archive([
    {"$class": plistlib.UID(2), "NSColorSpace": 5, "NSCMYK": b"0 1 1 0 1\x00"},
    color_class(2),
]))
write("color-empty.blob", keyed_archive([], root=0))
write("color-other-class.blob", keyed_archive([
    {"$class": plistlib.UID(2), "NS.time": 700000000.0},
    {"$classname": "NSDate", "$classes": ["NSDate", "NSObject"]},
]))
