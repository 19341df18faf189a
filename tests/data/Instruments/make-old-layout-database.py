#!/usr/bin/python3
"""Writes old-layout.sqlite: instrument tables as an older release created
them (the spectrometer table without its five later columns, the auxiliary
definition table without its five later columns, gain stages without their
waveform type, artefacts without their flat amplitude), holding one
spectrometer whose list columns are keyed archives made with plistlib, with a
duplicate and a lower-case uuid among the auxiliary definitions."""
import os
import plistlib
import sqlite3
from plistlib import UID

HERE = os.path.dirname(os.path.abspath(__file__))
PATH = os.path.join(HERE, "old-layout.sqlite")


def archived(inner):
    data = plistlib.dumps(inner, fmt=plistlib.FMT_BINARY)
    archive = {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": UID(1)},
               "$objects": ["$null", data]}
    return plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)


SPECTRUM = "11111111-1111-1111-1111-111111111111"
GRID_AUX = "22222222-2222-2222-2222-222222222222"
PLAIN_AUX = "33333333-3333-3333-3333-AAAAAAAAAAAA"
STAGE = "44444444-4444-4444-4444-444444444444"
ARTEFACT = "55555555-5555-5555-5555-555555555555"
SPECTROMETER = "66666666-6666-6666-6666-666666666666"

if os.path.exists(PATH):
    os.remove(PATH)
db = sqlite3.connect(PATH)
db.execute('''CREATE TABLE "Spectrometer" ("uuid" TEXT PRIMARY KEY NOT NULL, "instrumentName" TEXT NOT NULL,
 "instrumentFamily" TEXT NOT NULL, "version" INTEGER NOT NULL, "id" INTEGER NOT NULL, "catalogVersion" REAL NOT NULL,
 "revision" INTEGER NOT NULL, "lastSaved" TEXT NOT NULL, "lastRevisedBy" TEXT NOT NULL,
 "spectrometerType" INTEGER NOT NULL, "sensorType" INTEGER NOT NULL, "sensorIdentifier" TEXT NOT NULL,
 "sensorResponseTime" REAL NOT NULL, "sensorGain" REAL NOT NULL, "dynodesNumber" INTEGER NOT NULL,
 "dynodesDefinition" BLOB, "targetMaterial" TEXT, "impactTarget" INTEGER, "polarity" INTEGER NOT NULL,
 "referenceTime" INTEGER NOT NULL, "hasTimeRange" INTEGER NOT NULL, "timeRange0" REAL NOT NULL,
 "timeRange1" REAL NOT NULL, "hasMassRange" INTEGER NOT NULL, "massRange0" REAL NOT NULL, "massRange1" REAL NOT NULL,
 "stretchParameterType" INTEGER NOT NULL, "stretchParameter" REAL NOT NULL, "stretchParameterRange0" REAL NOT NULL,
 "stretchParameterRange1" REAL NOT NULL, "stretchParameterScript" TEXT NOT NULL, "accelerationLength" REAL NOT NULL,
 "reflectronLength" REAL NOT NULL, "needsSpiceData" INTEGER NOT NULL, "spiceSC" INTEGER NOT NULL,
 "spiceOrigin" INTEGER NOT NULL, "isArticulatable" INTEGER NOT NULL, "sensitiveAreaTable" TEXT NOT NULL,
 "sensitiveArea" REAL NOT NULL, "needsLabData" INTEGER NOT NULL, "spectrumDefinition" TEXT NOT NULL,
 "hasPreprocessedData" INTEGER NOT NULL, "hasAdcNoise" INTEGER NOT NULL, "auxiliaryDefinitions" BLOB,
 "electrodeDefinitions" BLOB, "artefacts" BLOB, "orbitObservables" BLOB)''')
db.execute('''CREATE TABLE "AuxiliaryDefinitionTable" ("uuid" TEXT PRIMARY KEY NOT NULL, "channel" INTEGER NOT NULL,
 "waveformType" INTEGER NOT NULL, "channelName" TEXT NOT NULL, "shortName" TEXT NOT NULL, "symbol" TEXT NOT NULL,
 "unit" TEXT NOT NULL, "electrodeType" INTEGER NOT NULL, "signalType" INTEGER NOT NULL, "transmission" REAL NOT NULL,
 "rawDataSource" INTEGER NOT NULL, "rawDataConversionMethod" INTEGER NOT NULL, "conversion" REAL NOT NULL,
 "conversionTable" TEXT NOT NULL, "hasImpactChargeFeature" INTEGER NOT NULL,
 "impactChargeFeatureIsMaximumAmplitude" INTEGER NOT NULL, "auxiliaryHasDustChargeFeature" INTEGER NOT NULL,
 "auxiliaryHasGridFeature" INTEGER NOT NULL, "dustChargeIsGridFeatureAmplitude" INTEGER NOT NULL,
 "gridToTargetDistance" REAL NOT NULL, "hasBulge" INTEGER NOT NULL, "isReference" INTEGER NOT NULL,
 "scalingFactor" REAL NOT NULL, "processingScript" TEXT NOT NULL, "waveformModel" INTEGER NOT NULL,
 "waveformModelParameterInfo" BLOB)''')
db.execute('''CREATE TABLE "GainStageDefinition" ("uuid" TEXT PRIMARY KEY NOT NULL, "identifier" TEXT NOT NULL,
 "nr" INTEGER NOT NULL, "gain" REAL NOT NULL, "scale" REAL NOT NULL, "voltage" REAL NOT NULL, "offset" REAL NOT NULL,
 "clippingAmplitude" REAL NOT NULL, "isDynode" INTEGER NOT NULL, "isAnode" INTEGER NOT NULL,
 "isConverter" INTEGER NOT NULL, "useForMerging" INTEGER NOT NULL)''')
db.execute('''CREATE TABLE "ElectrodeDefinition" ("uuid" TEXT PRIMARY KEY NOT NULL, "id" INTEGER NOT NULL,
 "index" INTEGER NOT NULL, "electrodeName" TEXT NOT NULL, "shortName" TEXT NOT NULL, "symbol" TEXT NOT NULL,
 "unit" TEXT NOT NULL, "type" INTEGER NOT NULL)''')
db.execute('''CREATE TABLE "ArtefactDefinition" ("uuid" TEXT PRIMARY KEY NOT NULL, "artefactName" TEXT NOT NULL,
 "start" REAL NOT NULL, "end" REAL NOT NULL)''')


def aux(uuid, name, flagged, distance):
    db.execute('INSERT INTO "AuxiliaryDefinitionTable" VALUES (?, 3, 4, ?, ?, "Q", "C", 1, 0, 0.5, 1, 1, 2.0, "", '
               '0, 0, 0, ?, 0, ?, 0, 0, 1.0, "", 0, ?)',
               (uuid, name, name[:2], flagged, distance, archived({"uuids": []})))


aux(SPECTRUM, "TOF", 0, 0.0)
aux(GRID_AUX, "Grid", 1, 0.25)
aux(PLAIN_AUX, "Plain", 0, 0.1)
db.execute('INSERT INTO "GainStageDefinition" VALUES (?, "D1", 1, 0.1, 1.0, 1500.0, 0.1, 2.0, 1, 0, 0, 1)', (STAGE,))
db.execute('INSERT INTO "ArtefactDefinition" VALUES (?, "ring", 1e-6, 2e-6)', (ARTEFACT,))
db.execute('INSERT INTO "Spectrometer" VALUES (?, "Old", "TAVO", 19, -1, 1.5, 7, "2024-03-05T14:07:09.250", "lab", '
           '2, 1, "MCP", 2e-8, 1e6, 1, ?, NULL, NULL, 1, 0, 1, 0.0, 6.4e-6, 0, 0.0, 500.0, 0, 8e-7, 0.0006, 1e-6, "", '
           '0.4, 0.0, 0, 9999, 699, 0, "", 1.0, 0, ?, 0, 0, ?, ?, ?, NULL)',
           (SPECTROMETER, archived({"uuids": [STAGE]}), SPECTRUM,
            archived({"uuids": [GRID_AUX, PLAIN_AUX.lower(), GRID_AUX]}), b"no keyed archive",
            archived({"uuids": [ARTEFACT]})))
db.commit()
db.close()

# A float list as another writer stores it (8-byte reals).
with open(os.path.join(HERE, "float-array.blob"), "wb") as f:
    f.write(archived({"array": [1.5, -0.25, 3e-7]}))
