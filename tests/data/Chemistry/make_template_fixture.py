#!/usr/bin/python3
"""Builds template-fixture.sqlite, the spectrum-template tables of a reference
database written with sqlite3 and plistlib alone (the helpers of
make_reference_fixture.py): "TemplateType" and "SpectrumTemplateTable" in
their full layouts, one template listing two stored template types, a missing
one and the first again, a second template with a NULL list, and a template
type row whose uuid text is not a UUID. The template tests read it; the values
they expect are the constants below.

Run with "check FILE" it reads a database that the tests wrote and prints its
templates (uuid, name, version, revision, template-type list) and template
types (uuid, line type, thresholds) as JSON, so the other direction is checked
with the same libraries."""
import json
import os
import sqlite3
import sys

from make_reference_fixture import HERE, archived, create, insert, unarchived

TEMPLATE = "0D5C1D3C-5A7B-4F4E-9E51-3B2D9C1E7A10"
EMPTY_TEMPLATE = "6F1B7E44-2C9A-4D3B-8F0E-1A2B3C4D5E6F"
SODIUM_TYPE = "9A1E4D2B-7C3F-4B8A-A1D2-E3F4A5B6C7D8"
RHODIUM_TYPE = "2B3C4D5E-6F70-4819-8A2B-3C4D5E6F7081"
MISSING_TYPE = "00000000-0000-0000-0000-0000000000BB"
LINE_TYPE = "E02B40F0-46CE-44FC-A601-EF72698ECCFF"

TEMPLATE_TYPE_COLUMNS = [
    ("uuid", "TEXT PRIMARY KEY NOT NULL"), ("id", "INTEGER NOT NULL"), ("lineTypeUUID", "TEXT NOT NULL"),
    ("createdOn", "TEXT NOT NULL"), ("detectionProbability", "REAL NOT NULL"),
    ("controlParameter", "INTEGER NOT NULL"), ("thresholdModel", "INTEGER NOT NULL"),
    ("controlParameterThresholds", "BLOB NOT NULL"), ("canTrigger", "INTEGER NOT NULL"),
    ("massMargin", "REAL NOT NULL"), ("color", "BLOB NOT NULL"), ("lineShapeModel", "INTEGER NOT NULL"),
    ("privateAccess", "INTEGER NOT NULL"), ("isDefault", "INTEGER NOT NULL"), ("build", "INTEGER NOT NULL"),
    ("updatedAt", "TEXT NOT NULL"),
]

TEMPLATE_COLUMNS = [
    ("uuid", "TEXT PRIMARY KEY NOT NULL"), ("createdOn", "TEXT NOT NULL"), ("templateName", "TEXT NOT NULL"),
    ("templateIDLName", "TEXT"), ("templateIdentifier", "TEXT NOT NULL"), ("version", "REAL NOT NULL"),
    ("revision", "INTEGER NOT NULL"), ("privateAccess", "INTEGER NOT NULL"), ("isDefault", "INTEGER NOT NULL"),
    ("build", "INTEGER NOT NULL"), ("lastSaved", "TEXT NOT NULL"), ("lastRevisedBy", "TEXT NOT NULL"),
    ("templateTypes", "BLOB"),
    ("notes", "TEXT"),  # added later by the column adder
]


def color():
    with open(os.path.join(HERE, "color-named.blob"), "rb") as f:
        return f.read()


def template_type(uuid, thresholds, **values):
    row = {"uuid": uuid, "id": -1, "lineTypeUUID": LINE_TYPE, "createdOn": "fixture", "detectionProbability": 0.75,
           "controlParameter": 1, "thresholdModel": 3, "controlParameterThresholds": archived({"array": thresholds}),
           "canTrigger": 1, "massMargin": 0.25, "color": color(), "lineShapeModel": 0, "privateAccess": 0,
           "isDefault": 0, "build": 42, "updatedAt": "2024-02-29T23:59:58.125"}
    row.update(values)
    return row


def build(path):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    create(db, "TemplateType", TEMPLATE_TYPE_COLUMNS)
    create(db, "SpectrumTemplateTable", TEMPLATE_COLUMNS)
    insert(db, "TemplateType", template_type(SODIUM_TYPE, [3.0, 12.5]))
    insert(db, "TemplateType", template_type(RHODIUM_TYPE, [], thresholdModel=0, controlParameter=9,
                                             canTrigger=0, lineShapeModel=999))
    insert(db, "TemplateType", template_type("not a uuid", [-0.0, 1e-300, 1e300]))
    common = {"createdOn": "fixture", "templateIDLName": None, "privateAccess": 0, "isDefault": 0, "build": 42,
              "lastRevisedBy": "python", "notes": None}
    insert(db, "SpectrumTemplateTable", dict(common, uuid=TEMPLATE, templateName="Ice", templateIdentifier="ice-1",
                                             version=3.200000047683716, revision=7,
                                             lastSaved="2024-01-02T03:04:05.678",
                                             templateTypes=archived({"uuids": [RHODIUM_TYPE, MISSING_TYPE,
                                                                               SODIUM_TYPE, RHODIUM_TYPE]}),
                                             notes="two lines"))
    insert(db, "SpectrumTemplateTable", dict(common, uuid=EMPTY_TEMPLATE, templateName="empty",
                                             templateIdentifier="empty-1", templateIDLName="EMPTY",
                                             version=3.4000000953674316, revision=0,
                                             lastSaved="2024-01-02T03:04:05.000", templateTypes=None))
    db.commit()
    db.close()


def check(path):
    db = sqlite3.connect(path)
    result = {"templates": [], "templateTypes": []}
    for uuid, name, version, revision, types, notes in db.execute(
            'SELECT "uuid", "templateName", "version", "revision", "templateTypes", "notes" '
            'FROM "SpectrumTemplateTable" ORDER BY rowid'):
        result["templates"].append({"uuid": uuid, "name": name, "version": version, "revision": revision,
                                    "templateTypes": None if types is None else unarchived(types)["uuids"],
                                    "notes": notes})
    for uuid, line_type, thresholds, identifier in db.execute(
            'SELECT "uuid", "lineTypeUUID", "controlParameterThresholds", "id" FROM "TemplateType" ORDER BY rowid'):
        result["templateTypes"].append({"uuid": uuid, "lineTypeUUID": line_type, "id": identifier,
                                        "thresholds": unarchived(thresholds)["array"]})
    print(json.dumps(result))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    else:
        build(os.path.join(HERE, "template-fixture.sqlite"))
