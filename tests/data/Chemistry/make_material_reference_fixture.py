#!/usr/bin/python3
"""Builds material-reference-fixture.sqlite with sqlite3 and plistlib alone (no
code of ours), using the helpers of make_reference_fixture.py: "MaterialTable"
(with its added "name" column), "Reference" and "ReferenceLibraryTable" (the
reference list a UUIDArray blob: a binary property list kept as the data
object at the root of a keyed archive). The material and reference tests read
it; the values they expect are the constants below.

Run with "check FILE" it reads a database that the tests wrote and prints the
materials (id, density, coating thickness), the references (id, type, title)
and the reference lists of the libraries as JSON."""
import json
import os
import sqlite3
import sys

sys.dont_write_bytecode = True
from make_reference_fixture import archived, create, insert, unarchived

HERE = os.path.dirname(os.path.abspath(__file__))

MATERIAL = "9C5B94B1-35AD-49BB-B118-8E8FC24ABF80"
ARTICLE = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"
THESIS = "6FA459EA-EE8A-3CA4-894E-DB77E160355E"
MISSING = "00000000-0000-0000-0000-0000000000BB"
LIBRARY = "886313E1-3B8A-5372-9B90-0C9AEE199E5D"

MATERIAL_COLUMNS = [
    ("id", "TEXT PRIMARY KEY NOT NULL"), ("material", "TEXT NOT NULL"), ("batch", "TEXT"), ("sample", "TEXT"),
    ("producer", "TEXT"), ("produced", "TEXT"), ("density", "REAL"), ("isCoated", "INTEGER NOT NULL"),
    ("coating", "TEXT"), ("coatingThickness", "REAL"), ("coatingDensity", "REAL"), ("note", "TEXT"),
    ("name", "TEXT NOT NULL DEFAULT ''"),
]
REFERENCE_COLUMNS = [("id", "TEXT PRIMARY KEY NOT NULL"), ("type", "INTEGER NOT NULL")] + [
    (name, "TEXT") for name in ("key", "author", "journal", "publisher", "school", "institution", "organization",
                                "title", "booktitle", "note", "year", "volume", "pages", "url", "doi")] + [
    ("build", "INTEGER NOT NULL"), ("updatedAt", "TEXT NOT NULL")]
LIBRARY_COLUMNS = [
    ("id", "TEXT PRIMARY KEY NOT NULL"), ("createdOn", "TEXT NOT NULL"), ("libraryName", "TEXT NOT NULL"),
    ("libraryIDLName", "TEXT"), ("libraryIdentifier", "TEXT NOT NULL"), ("version", "REAL NOT NULL"),
    ("revision", "INTEGER NOT NULL"), ("build", "INTEGER NOT NULL"), ("lastSaved", "TEXT NOT NULL"),
    ("lastRevisedBy", "TEXT NOT NULL"), ("references", "BLOB"), ("privateAccess", "INTEGER NOT NULL"),
    ("isDefault", "INTEGER NOT NULL"),
]


def build(path):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    create(db, "MaterialTable", MATERIAL_COLUMNS)
    create(db, "Reference", REFERENCE_COLUMNS)
    create(db, "ReferenceLibraryTable", LIBRARY_COLUMNS)
    insert(db, "MaterialTable", {"id": MATERIAL, "name": "Water ice", "material": "ice", "batch": None,
                                 "produced": "2024-02-29T23:59:58.125", "density": 950.0, "isCoated": 0,
                                 "coatingThickness": None, "note": "fixture"})
    insert(db, "Reference", {"id": ARTICLE, "type": 0, "author": "A. Author", "title": "Dust", "year": "2004",
                             "url": "https://example.org/dust", "build": 42, "updatedAt": "2024-01-01T00:00:00.000"})
    insert(db, "Reference", {"id": THESIS, "type": 99, "title": "", "build": 42,
                             "updatedAt": "2024-01-01T00:00:00.000"})
    insert(db, "ReferenceLibraryTable", {
        "id": LIBRARY, "createdOn": "elsewhere", "libraryName": "Fixture", "libraryIDLName": None,
        "libraryIdentifier": "", "version": 1.399999976158142, "revision": 4, "build": 42,
        "lastSaved": "2024-01-01T00:00:00.000", "lastRevisedBy": "python",
        "references": archived({"uuids": [ARTICLE, MISSING, THESIS, ARTICLE]}), "privateAccess": 1, "isDefault": 0})
    db.commit()
    db.close()


def check(path):
    db = sqlite3.connect(path)
    result = {
        "materials": [{"id": i, "density": d, "coatingThickness": t} for i, d, t in
                      db.execute('SELECT "id", "density", "coatingThickness" FROM "MaterialTable"')],
        "references": [{"id": i, "type": k, "title": t} for i, k, t in
                       db.execute('SELECT "id", "type", "title" FROM "Reference"')],
        "libraries": [{"id": i, "references": None if blob is None else unarchived(blob)["uuids"]} for i, blob in
                      db.execute('SELECT "id", "references" FROM "ReferenceLibraryTable"')],
    }
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    else:
        build(os.path.join(HERE, "material-reference-fixture.sqlite"))
