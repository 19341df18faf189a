#!/usr/bin/python3
"""Writes reference blobs of the reference database's list columns with
plistlib: a binary property list {"array": [...]} or {"uuids": [...]} as the
data object at the root of a keyed archive."""
import os
import plistlib
from plistlib import UID

HERE = os.path.dirname(os.path.abspath(__file__))


def archived(inner):
    data = plistlib.dumps(inner, fmt=plistlib.FMT_BINARY)
    archive = {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": UID(1)},
               "$objects": ["$null", data]}
    return plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)


blobs = {
    "double-array.blob": archived({"array": [-1.5, 0.0, 1e300, 5e-324, 2.0]}),
    "uuid-array.blob": archived({"uuids": ["E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                                           "00000000-0000-0000-0000-000000000001",
                                           "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"]}),
}
for name, blob in blobs.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(blob)
