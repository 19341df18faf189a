#!/usr/bin/python3
"""Builds reference-fixture.sqlite, a small reference database written with
sqlite3 and plistlib alone (no code of ours): the "LineType" table in its full
62-column layout, "LineTypeLibrary" and "Compatability", with rows whose blobs
are binary property lists kept as the data object at the root of a keyed
archive. The chemistry table tests read it; the values they expect are the
constants below.

Run with "check FILE" it reads a database that the tests wrote and prints, per
"LineType" row, the uuid, the decoded molecule formula string, the alternative
formulas and the member lists of "LineTypeLibrary" as JSON, so the other
direction is checked with the same libraries."""
import json
import os
import plistlib
import sqlite3
import sys
from plistlib import UID

HERE = os.path.dirname(os.path.abspath(__file__))

WATER = "3F2504E0-4F89-11D3-9A0C-0305E82C3301"
CARBON_MONOXIDE = "7C9E6679-7425-40DE-944B-E07FC1F90AE7"
LOWER_CASE = "a8098c1a-f86e-11da-bd1a-00112444be1e"
MISSING = "00000000-0000-0000-0000-0000000000AA"
LIBRARY = "16FD2706-8BAF-433B-82EB-8C7FADA847DA"
CLUSTER_TYPE = "886313E1-3B8A-5372-9B90-0C9AEE199E5D"
CLUSTER_ION = "C56A4180-65AA-42EC-A945-5FD21DEC0538"

LINE_TYPE_COLUMNS = [
    ("uuid", "TEXT PRIMARY KEY NOT NULL"), ("id", "INTEGER NOT NULL"), ("createdOn", "TEXT NOT NULL"),
    ("molecule", "BLOB NOT NULL"), ("chemicalFormula", "TEXT NOT NULL"), ("moleculeCategory", "INTEGER NOT NULL"),
    ("descriptiveName", "TEXT NOT NULL"), ("descriptiveString", "TEXT NOT NULL"),
    ("alternativeNames", "TEXT NOT NULL"), ("alternatives", "BLOB"), ("lineName", "TEXT"),
    ("iuapacName", "TEXT NOT NULL"), ("pubChem", "TEXT NOT NULL"), ("shortName", "TEXT NOT NULL"),
    ("note", "TEXT NOT NULL"), ("source", "TEXT NOT NULL"), ("ionType", "INTEGER NOT NULL"),
    ("degreeOfIonisation", "INTEGER NOT NULL"), ("clusterIon", "BLOB"), ("clusterLength", "INTEGER NOT NULL"),
    ("unknownStructure", "INTEGER NOT NULL"), ("mass", "REAL NOT NULL"), ("massRange0", "REAL NOT NULL"),
    ("massRange1", "REAL NOT NULL"), ("massRange2", "REAL NOT NULL"), ("isotopologue", "INTEGER NOT NULL"),
    ("meltingPoint", "REAL"), ("boilingPoint", "REAL"), ("heatCapacity", "REAL"), ("resistivity", "REAL"),
    ("susceptibility", "REAL"), ("magneticOrdering", "INTEGER NOT NULL"), ("density", "REAL"),
    ("speedOfSound", "REAL"), ("youngModulus", "REAL"), ("bulkModulus", "REAL"), ("shearModulus", "REAL"),
    ("poissonRatio", "REAL"), ("mohsHardness", "REAL"), ("brinellHardness0", "REAL"), ("brinellHardness1", "REAL"),
    ("vickersHardness0", "REAL"), ("vickersHardness1", "REAL"), ("cristalStructure", "INTEGER NOT NULL"),
    ("weight", "REAL NOT NULL"), ("canTrigger", "INTEGER NOT NULL"), ("privateAccess", "INTEGER NOT NULL"),
    ("isDefault", "INTEGER NOT NULL"), ("updatedAt", "TEXT NOT NULL"), ("build", "INTEGER NOT NULL"),
    ("libraryNames", "TEXT NOT NULL"), ("libraryIdentifiers", "TEXT NOT NULL"), ("templateNames", "TEXT NOT NULL"),
    ("templatesIdentifiers", "TEXT NOT NULL"),
    # added later by the column adders
    ("isMainIsotopologue", "INTEGER"), ("mainIsotopologue", "TEXT"),
    ("orderedChemicalFormula", "TEXT NOT NULL DEFAULT ''"), ("smiles", "TEXT"), ("inChI", "TEXT"),
    ("clusterIonUUID", "TEXT"), ("clusterIonLength", "INTEGER"), ("clusterIonTypeUUID", "TEXT"),
]

LIBRARY_COLUMNS = [
    ("uuid", "TEXT PRIMARY KEY NOT NULL"), ("createdOn", "TEXT NOT NULL"), ("libraryName", "TEXT NOT NULL"),
    ("idlLibraryName", "TEXT"), ("libraryIdentifier", "TEXT NOT NULL"), ("version", "REAL NOT NULL"),
    ("revision", "INTEGER NOT NULL"), ("privateAccess", "INTEGER NOT NULL"), ("isDefault", "INTEGER NOT NULL"),
    ("build", "INTEGER NOT NULL"), ("updatedAt", "TEXT NOT NULL"), ("lastRevisedBy", "TEXT NOT NULL"),
    ("lineTypes", "BLOB"), ("catalogIsotopes", "INTEGER NOT NULL"), ("clusterCatalogUUID", "TEXT"),
    ("clusterCatalogName", "TEXT NOT NULL"), ("clusterCatalogNameIDL", "TEXT"),
    ("clusterCatalogIdentifier", "TEXT NOT NULL"), ("clusterCatalogRevision", "INTEGER NOT NULL"),
]


def archived(inner):
    """The value's binary property list as the root data object of a keyed archive."""
    data = plistlib.dumps(inner, fmt=plistlib.FMT_BINARY)
    archive = {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": UID(1)},
               "$objects": ["$null", data]}
    return plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)


def unarchived(blob):
    archive = plistlib.loads(blob)
    root = archive["$objects"][archive["$top"]["root"].data]
    return plistlib.loads(root)


def atom(symbol, multiplicity):
    return {"string": symbol, "element": symbol, "massNumber": 0, "multiplicity": multiplicity, "type": 4}


def molecule(uuid, atoms, string):
    return {"id": uuid, "atoms": atoms, "abundance": 1.0, "multiplicity": 1, "string": string}


def create(db, table, columns):
    db.execute('CREATE TABLE "%s" (%s)' % (table, ", ".join('"%s" %s' % c for c in columns)))


def line_type_row(**values):
    row = {name: None for name, _ in LINE_TYPE_COLUMNS}
    row.update(id=-1, createdOn="fixture", chemicalFormula="", moleculeCategory=0, descriptiveName="",
               descriptiveString="", alternativeNames="", iuapacName="", pubChem="", shortName="", note="",
               source="", ionType=0, degreeOfIonisation=1, clusterLength=0, unknownStructure=0, mass=0.0,
               massRange0=0.0, massRange1=0.0, massRange2=0.0, isotopologue=0, magneticOrdering=5,
               cristalStructure=99, weight=0.0, canTrigger=0, privateAccess=0, isDefault=0,
               updatedAt="2024-02-29T23:59:58.125", build=42, libraryNames="", libraryIdentifiers="",
               templateNames="", templatesIdentifiers="", orderedChemicalFormula="")
    row.update(values)
    return row


def insert(db, table, row):
    names = list(row)
    db.execute('INSERT INTO "%s" (%s) VALUES (%s)' % (table, ", ".join('"%s"' % n for n in names),
                                                      ", ".join("?" * len(names))), [row[n] for n in names])


def build(path):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    create(db, "LineType", LINE_TYPE_COLUMNS)
    create(db, "LineTypeLibrary", LIBRARY_COLUMNS)
    create(db, "Compatability", [("uuid", "TEXT PRIMARY KEY NOT NULL"), ("compatibleWith", "TEXT NOT NULL")])

    water = molecule("11111111-2222-3333-4444-555555555555", [atom("H", 2), atom("O", 1)], "H!L2!NO")
    insert(db, "LineType", line_type_row(
        uuid=WATER, molecule=archived(water), chemicalFormula="H₂O", orderedChemicalFormula="H₂O",
        descriptiveString="H!L2!NO", alternativeNames="H₂O", shortName="water",
        alternatives=archived({"molecules": [molecule("11111111-2222-3333-4444-666666666666",
                                                      [atom("C", 1), atom("O", 1)], "CO")]}),
        lineName="<CO>", ionType=0, degreeOfIonisation=1, mass=18.0106, massRange0=17.5, massRange1=18.0106,
        massRange2=18.5, meltingPoint=273.15, boilingPoint=None, heatCapacity=75.3, resistivity=1e-8,
        susceptibility=-1.6e-10, density=997.0, speedOfSound=1497.0, youngModulus=2.5, poissonRatio=0.5,
        brinellHardness0=None, brinellHardness1=3.0, vickersHardness0=1.0, vickersHardness1=2.0,
        isMainIsotopologue=1, mainIsotopologue=WATER, smiles="O",
        clusterIonUUID=None, clusterIonLength=3, clusterIonTypeUUID=CLUSTER_TYPE,
        libraryNames="A,,B", libraryIdentifiers="a,b", templateNames="", templatesIdentifiers=""))
    # A cluster ion kept only in the older blob column; "Co" among the alternatives.
    cobalt = molecule("11111111-2222-3333-4444-777777777777", [atom("Co", 1)], "Co")
    insert(db, "LineType", line_type_row(
        uuid=CARBON_MONOXIDE, molecule=archived(cobalt), ionType=1, degreeOfIonisation=1, mass=58.93,
        lineName="<Co>", alternatives=archived({"molecules": [cobalt]}),
        clusterIon=archived({"length": 2, "clusterTypeUUID": CLUSTER_TYPE, "uuid": CLUSTER_ION}),
        unknownStructure=1, descriptiveString="cobalt?"))
    insert(db, "LineType", line_type_row(uuid=LOWER_CASE, molecule=archived(water), mass=18.0))

    insert(db, "LineTypeLibrary", {
        "uuid": LIBRARY, "createdOn": "fixture", "libraryName": "Fixture", "idlLibraryName": None,
        "libraryIdentifier": "fixture", "version": 3.200000047683716, "revision": 7, "privateAccess": 0,
        "isDefault": 1, "build": 42, "updatedAt": "2024-01-01T00:00:00.000", "lastRevisedBy": "python",
        "lineTypes": archived({"uuids": [CARBON_MONOXIDE, MISSING, WATER]}), "catalogIsotopes": 1,
        "clusterCatalogUUID": None, "clusterCatalogName": "Default", "clusterCatalogNameIDL": None,
        "clusterCatalogIdentifier": "", "clusterCatalogRevision": 0})
    insert(db, "Compatability", {"uuid": MISSING, "compatibleWith": WATER})
    insert(db, "Compatability", {"uuid": CLUSTER_ION, "compatibleWith": "not a uuid"})
    db.commit()
    db.close()


def check(path):
    db = sqlite3.connect(path)
    result = {"lineTypes": [], "libraries": []}
    for uuid, blob, alternatives, updated in db.execute(
            'SELECT "uuid", "molecule", "alternatives", "updatedAt" FROM "LineType"'):
        mol = unarchived(blob)
        alts = unarchived(alternatives)["molecules"] if alternatives is not None else None
        result["lineTypes"].append({"uuid": uuid, "string": mol["string"], "id": mol["id"],
                                    "atoms": [a["string"] for a in mol["atoms"]],
                                    "alternatives": None if alts is None else [a["string"] for a in alts],
                                    "updatedAt": updated})
    tables = {name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
    libraries = 'SELECT "uuid", "lineTypes" FROM "LineTypeLibrary"' if "LineTypeLibrary" in tables else "SELECT 1 WHERE 0"
    for uuid, members in db.execute(libraries):
        result["libraries"].append({"uuid": uuid, "lineTypes": unarchived(members)["uuids"]})
    print(json.dumps(result, ensure_ascii=False))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    else:
        build(os.path.join(HERE, "reference-fixture.sqlite"))
