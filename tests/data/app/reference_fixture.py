#!/usr/bin/python3
"""Reference-database fixtures for the migration and merge tests.

  reference_fixture.py downgrade DB VERSION [half-28] [break-30]
      Turns a database of the current layout into one of an older schema
      version: drops the columns that the steps from VERSION on add (for 23
      also moves each cluster type's cluster back into "molecule") and sets
      user_version. half-28 keeps "orderedChemicalFormula" of a version-28
      file; break-30 removes "SpectrumTemplateTable", so that the step from 30
      cannot finish.
  reference_fixture.py columns DB TABLE   one "name|type|notnull|default" line per column
  reference_fixture.py dump DB            the SQL text dump of the file
  reference_fixture.py sha256 FILE        the file's SHA-256 digest in hexadecimal
"""
import hashlib
import sqlite3
import sys

STEPS = {
    23: [("ClusterType", "cluster")],
    24: [("SpectrumTemplateTable", "notes")],
    25: [("TargetTable", c) for c in ("type", "solventID", "solute1ID", "solute1Molarity", "solute2ID",
                                      "solute2Molarity", "solute3ID", "solute3Molarity", "references")],
    26: [("LineType", "isMainIsotopologue")],
    27: [("LineType", "mainIsotopologue")],
    28: [("LineType", "orderedChemicalFormula"), ("LineType", "smiles"), ("LineType", "inChI")],
    29: [("LineType", "isDefault")],
    30: [(t, "isDefault") for t in ("ClusterType", "CompositionType", "TargetTable", "TemplateType",
                                    "ClusterTypeLibrary", "CompositionTypeLibraryTable", "LineTypeLibrary",
                                    "SpectrumTemplateTable")],
    31: [("AuxiliaryDefinitionTable", "minimumNoise"), ("AuxiliaryDefinitionTable", "fixedGainRecording")],
    32: [("AuxiliaryDefinitionTable", "isReferenceForAlternateTarget")],
}


def columns(conn, table):
    return [row[1] for row in conn.execute(f'PRAGMA table_info("{table}")')]


def downgrade(path, version, options):
    conn = sqlite3.connect(path)
    for step in range(32, max(version, 23) - 1, -1):
        if step == 23:
            conn.execute('UPDATE "ClusterType" SET "molecule" = "cluster"')
        for table, column in STEPS[step]:
            if step == 28 and "half-28" in options and column == "orderedChemicalFormula":
                continue
            if column in columns(conn, table):
                conn.execute(f'ALTER TABLE "{table}" DROP COLUMN "{column}"')
    if "break-30" in options:
        conn.execute('DROP TABLE "SpectrumTemplateTable"')
    conn.execute(f"PRAGMA user_version = {version}")
    conn.commit()
    conn.close()


def main(argv):
    command, path = argv[1], argv[2]
    if command == "downgrade":
        downgrade(path, int(argv[3]), argv[4:])
    elif command == "columns":
        conn = sqlite3.connect(path)
        for row in conn.execute(f'PRAGMA table_info("{argv[3]}")'):
            print(f"{row[1]}|{row[2]}|{row[3]}|{row[4]}")
    elif command == "dump":
        conn = sqlite3.connect(path)
        for line in conn.iterdump():
            print(line)
    elif command == "sha256":
        with open(path, "rb") as f:
            print(hashlib.sha256(f.read()).hexdigest(), end="")
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
