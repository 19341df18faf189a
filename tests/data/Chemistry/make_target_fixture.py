#!/usr/bin/python3
"""Builds target-fixture.sqlite, the "Contamination" and "TargetTable" tables
of a reference database written with sqlite3 and plistlib alone (no code of
ours), with rows whose list blobs are binary property lists kept as the data
object at the root of a keyed archive. The target table has the column order
of a delivered database: its first 14 columns, then those its upgrades add.
The tests expect the constants below. Beside it, target.archive: a target
archive file (the target's keyed form as a binary property list, the root
data object of a keyed archive).

Run with "check FILE" it reads a database that the tests wrote and prints its
contamination and target rows, blobs decoded, as JSON."""
import datetime
import json
import os
import plistlib
import sqlite3
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_reference_fixture import archived, create, insert, unarchived  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

POWER_LAW = "6B29FC40-CA47-1067-B31D-00DD010662DA"
ODD_CODES = "9A5B3C2D-1E0F-4A8B-9C7D-6E5F4A3B2C1D"
MISSING = "00000000-0000-0000-0000-0000000000AA"
SPECIE = "3F2504E0-4F89-11D3-9A0C-0305E82C3301"
METAL = "D4F5A6B7-C8D9-4EAF-8B1C-2D3E4F5A6B7C"
ICE = "1A2B3C4D-5E6F-4A0B-9C8D-7E6F5A4B3C2D"
REFERENCE = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
WATER = "EA9D4691-D481-4E15-A18F-1E299B9E607F"
GLYCINE = "F619D70D-7258-43F1-947A-21A94FCBFF18"

CONTAMINATION_COLUMNS = [
    ("uuid", "TEXT PRIMARY KEY NOT NULL"), ("id", "INTEGER NOT NULL"), ("mass", "REAL NOT NULL"),
    ("specieUUID", "TEXT"), ("referenceSpecieUUID", "TEXT"), ("controlParameter", "INTEGER NOT NULL"),
    ("contaminationModel", "INTEGER NOT NULL"), ("contaminationModelParameters", "BLOB NOT NULL"),
    ("contaminationModelParametersSigma", "BLOB NOT NULL"), ("hasLowerThreshold", "INTEGER NOT NULL"),
    ("lowerThreshold", "REAL NOT NULL"), ("hasUpperThreshold", "INTEGER NOT NULL"),
    ("upperThreshold", "REAL NOT NULL"), ("build", "INTEGER NOT NULL"), ("updatedAt", "TEXT NOT NULL"),
]

TARGET_COLUMNS = [
    ("uuid", "TEXT PRIMARY KEY NOT NULL"), ("targetName", "TEXT NOT NULL"), ("targetIdentifier", "TEXT NOT NULL"),
    ("version", "REAL NOT NULL"), ("revision", "INTEGER NOT NULL"), ("lastSaved", "TEXT NOT NULL"),
    ("lastRevisedBy", "TEXT NOT NULL"), ("privateAccess", "INTEGER NOT NULL"), ("isDefault", "INTEGER NOT NULL"),
    ("material", "TEXT"), ("info", "TEXT"), ("contaminations", "BLOB"), ("createdOn", "TEXT NOT NULL"),
    ("build", "INTEGER NOT NULL"),
    # added by the upgrades
    ("type", "INTEGER NOT NULL DEFAULT 0"), ("solventID", "TEXT"), ("solute1ID", "TEXT"), ("solute1Molarity", "REAL"),
    ("solute2ID", "TEXT"), ("solute2Molarity", "REAL"), ("solute3ID", "TEXT"), ("solute3Molarity", "REAL"),
    ("references", "BLOB"), ("serial", "TEXT"),
]


def contamination(uuid, **values):
    row = dict(uuid=uuid, id=-1, mass=12.0, specieUUID=None, referenceSpecieUUID=None, controlParameter=1,
               contaminationModel=0, contaminationModelParameters=archived({"array": []}),
               contaminationModelParametersSigma=archived({"array": []}), hasLowerThreshold=0, lowerThreshold=1.0,
               hasUpperThreshold=0, upperThreshold=100.0, build=42, updatedAt="2024-02-29T23:59:58.125")
    row.update(values)
    return row


def target(uuid, **values):
    row = {name: None for name, _ in TARGET_COLUMNS}
    row.update(uuid=uuid, targetIdentifier="", version=3.0, revision=0, lastSaved="2024-02-29T23:59:58.125",
               lastRevisedBy="", privateAccess=0, isDefault=0, createdOn="fixture", build=42, type=0)
    row.update(values)
    return row


def build(path):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    create(db, "Contamination", CONTAMINATION_COLUMNS)
    create(db, "TargetTable", TARGET_COLUMNS)
    insert(db, "Contamination", contamination(
        POWER_LAW, mass=27.98, specieUUID=SPECIE, controlParameter=3, contaminationModel=2,
        contaminationModelParameters=archived({"array": [0.5, 1.25]}),
        contaminationModelParametersSigma=archived({"array": [0.01, 0.02]}), hasLowerThreshold=1,
        lowerThreshold=2.5))
    insert(db, "Contamination", contamination(ODD_CODES, specieUUID="not a uuid", controlParameter=7,
                                              contaminationModel=-1, hasUpperThreshold=5))
    insert(db, "TargetTable", target(
        METAL, targetName="Gold foil", targetIdentifier="gold", version=3.2000000476837158, revision=4,
        material="Au", contaminations=archived({"uuids": [POWER_LAW, MISSING, ODD_CODES]}),
        references=archived({"uuids": [REFERENCE]}), privateAccess=2))
    insert(db, "TargetTable", target(
        ICE, targetName="Ice", targetIdentifier="ice", type=1, solventID=WATER, solute1ID=GLYCINE,
        solute1Molarity=0.5, solute2ID="not a uuid", solute2Molarity=0.25, info="frozen"))
    db.commit()
    db.close()


def target_archive(path):
    contamination = {"uuid": POWER_LAW, "mass": 27.98, "specieUUID": SPECIE, "controlParameter": 1,
                     "contaminationModel": 2, "contaminationModelParameters": [0.5, 1.25],
                     "contaminationModelParametersSigma": [0.01, 0.02], "hasLowerThreshold": True,
                     "lowerThreshold": 2.5, "hasUpperThreshold": False, "upperThreshold": 100.0}
    molarity = {"value": 500.0, "unit": {"symbol": "mM", "converter": {"coefficient": 0.001, "constant": 0.0}}}
    target = {"id": ICE, "name": "Ice", "identifier": "ice", "version": 2.5, "revision": 2,
              "lastSaved": datetime.datetime(2024, 2, 29, 23, 59, 58), "lastRevisedBy": "lab",
              "contaminations": [contamination], "type": 1, "solventID": WATER, "solute1ID": GLYCINE,
              "solute1Molarity": molarity, "references": [REFERENCE], "privateAccess": True, "createdOn": "fixture"}
    with open(path, "wb") as f:
        f.write(archived(target))


def check(path):
    db = sqlite3.connect(path)
    contaminations = []
    for uuid, row_id, parameters, sigmas in db.execute(
            'SELECT uuid, id, contaminationModelParameters, contaminationModelParametersSigma FROM "Contamination"'):
        contaminations.append({"uuid": uuid, "id": row_id, "parameters": unarchived(parameters)["array"],
                               "sigmas": unarchived(sigmas)["array"]})
    targets = []
    for uuid, contaminations_blob, references, molarity, revision in db.execute(
            'SELECT uuid, contaminations, "references", solute1Molarity, revision FROM "TargetTable"'):
        targets.append({"uuid": uuid, "contaminations": unarchived(contaminations_blob)["uuids"],
                        "references": unarchived(references)["uuids"], "solute1Molarity": molarity,
                        "revision": revision})
    print(json.dumps({"contaminations": contaminations, "targets": targets}))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        check(sys.argv[2])
    else:
        build(os.path.join(HERE, "target-fixture.sqlite"))
        target_archive(os.path.join(HERE, "target.archive"))
