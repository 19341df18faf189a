#!/usr/bin/python3
"""Writes small catalog archives with plistlib, for the catalog tests:
- test-catalog.archive: a keyed archive (root UID 1) whose root object is data
  holding a binary property list of a test catalog's keys;
- class-root.archive: a keyed archive whose root is a class object, not data.
Run: /usr/bin/python3 tests/data/Chemistry/make_archives.py
"""
import datetime
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = datetime.datetime(2001, 1, 1)


def keyed_archive(objects):
    return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver",
                           "$top": {"root": plistlib.UID(1)}, "$objects": ["$null"] + objects},
                          fmt=plistlib.FMT_BINARY, sort_keys=False)


catalog = {
    "name": "Ices",
    "identifier": "",
    "version": 3.0,
    "nameIDL": "Ices.lib",
    "revision": 7,
    "lastSaved": REFERENCE + datetime.timedelta(seconds=700000000),
    "lastRevisedBy": "plistlib",
    "catalogItems": ["H!L2!NO", "NH!L3!N"],
    "uuid": "5E4D1C2B-3A49-4F8E-9D7C-6B5A4E3D2C1B",
    "createdOn": "00:11:22:33:44:55",
    "privateAccess": False,
    "isDefault": False,
}
with open(os.path.join(HERE, "test-catalog.archive"), "wb") as f:
    f.write(keyed_archive([plistlib.dumps(catalog, fmt=plistlib.FMT_BINARY, sort_keys=False)]))

with open(os.path.join(HERE, "class-root.archive"), "wb") as f:
    f.write(keyed_archive([{"$class": plistlib.UID(2), "name": plistlib.UID(0)},
                           {"$classname": "LineType.ClusterTypeLibrary", "$classes": ["LineType.ClusterTypeLibrary", "NSObject"]}]))
