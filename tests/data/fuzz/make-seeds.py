#!/usr/bin/env python3
"""Writes the stored fuzz inputs: small valid inputs for each fuzz target, and
the inputs that once made a reader crash. Each file is replayed through the
target's LLVMFuzzerTestOneInput in the normal test run (fuzz/ReplayMain.cpp).

Run from the repository root: python3 tests/data/fuzz/make-seeds.py
Inputs found by fuzzing are added by hand as crash-<what>.bin beside these and
are kept for ever. The waveform_fuzz inputs are a test waveform's stored forms
(JSON, binary property list, keyed archive) written once by the project's own
encoders, which Python cannot stand in for."""

import base64
import datetime
import json
import math
import os
import plistlib
import random
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(ROOT, "..", "..", "..", "resources")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def archive(objects, root=1):
    return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver",
                           "$top": {"root": plistlib.UID(root)}, "$objects": objects},
                          fmt=plistlib.FMT_BINARY)


def coding():
    # First byte 0: JSON, 1: property list, 2: keyed archive.
    write("coding_fuzz", "json-record.bin", b"\x00" + b'{"name":"Fe","mass":55.845,"tags":["a",null,true],"n":-3}')
    write("coding_fuzz", "plist-xml.bin", b"\x01" + plistlib.dumps({"a": [1, 2.5, "x"], "b": b"\x00\x01", "c": True}))
    write("coding_fuzz", "plist-binary.bin",
          b"\x01" + plistlib.dumps({"a": [1, 2.5, "x"], "d": {"e": "f"}}, fmt=plistlib.FMT_BINARY))
    data_class = {"$classname": "NSData", "$classes": ["NSData", "NSObject"]}
    array_class = {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]}
    write("coding_fuzz", "archive-data.bin", b"\x02" + archive(["$null", b"\x01\x02\x03"]))
    write("coding_fuzz", "archive-array.bin", b"\x02" + archive(
        ["$null", {"NS.objects": [plistlib.UID(2), plistlib.UID(3)], "$class": plistlib.UID(4)}, "text", 2.5,
         array_class]))
    # Once overflowed the stack: "NS.data" of a data object that refers to itself.
    write("coding_fuzz", "crash-self-referring-data.bin", b"\x02" + archive(
        ["$null", {"NS.data": plistlib.UID(1), "$class": plistlib.UID(2)}, data_class]))
    write("coding_fuzz", "crash-mutually-referring-data.bin", b"\x02" + archive(
        ["$null", {"NS.data": plistlib.UID(3), "$class": plistlib.UID(2)}, data_class,
         {"NS.data": plistlib.UID(1), "$class": plistlib.UID(2)}]))


def rice():
    generator = random.Random(7)
    for index, (k, size, block) in enumerate([(0, 11, 1), (1, 13, 0), (3, 15, 64), (4, 7, 200)]):
        words = bytes(generator.randrange(256) for _ in range(64))
        write("rice_fuzz", f"stream-{index}.bin", bytes([k, size, block]) + words)


def lecroy():
    # A descriptor block in each byte order, followed by a few samples.
    for order, name in ((b"<", "little"), (b">", "big")):
        head = bytearray(346)
        head[0:8] = b"WAVEDESC"
        head[16:24] = b"LECROY_2"
        head[32:34] = struct.pack(order.decode() + "h", 1 if order == b"<" else 0)  # word: 16-bit
        head[34:36] = struct.pack(order.decode() + "h", 1 if order == b"<" else 0)  # byte order
        struct.pack_into(order.decode() + "i", head, 36, 346)  # descriptor length
        struct.pack_into(order.decode() + "i", head, 60, 16)  # wave array 1 length
        struct.pack_into(order.decode() + "i", head, 116, 8)  # number of points
        struct.pack_into(order.decode() + "f", head, 156, 0.01)  # vertical gain
        struct.pack_into(order.decode() + "f", head, 176, 1e-9)  # horizontal interval
        samples = struct.pack(order.decode() + "8h", *range(-4, 4))
        write("lecroy_fuzz", f"trace-{name}.bin", bytes(head) + samples)


def extraction():
    # First byte: instrument (bits 0-1), framing (bits 2-3), head length (bits 4-7).
    with open(os.path.join(RESOURCES, "samples", "tavo-fsw9-sample.tlm"), "rb") as sample:
        telemetry = sample.read(6000)
    write("extraction_fuzz", "tavo-plain.bin", b"\x00" + telemetry)
    write("extraction_fuzz", "tavo-as-ruma.bin", b"\x01" + telemetry[:2000])
    write("extraction_fuzz", "tavo-bds.bin", b"\x0c" + telemetry[:2000])
    write("extraction_fuzz", "tavo-head-cut.bin", b"\x30" + telemetry[:1000])


def definitions():
    folder = os.path.join(RESOURCES, "PacketDecoder", "RUMA Packet XMLs", "FSW 9")
    for name in ("states.xml", "default_types.xml", "ruma_hwpkt.xml"):
        with open(os.path.join(folder, name), "rb") as source:
            write("definitions_fuzz", name.replace(".xml", ".bin"), source.read(40000))


def conversion_tables():
    block = "".join(f"{dn} {dn * 0.01:.4f} {dn * 0.014:.4f}\n" for dn in range(256))
    write("conversion_table_fuzz", "two-ranges.bin", ("author = Lab\nversion = 2.5\nmodel = M1\nchannel = C2\n"
                                                      "range = 2\nbaseline = 12\nbaseline = 14\nbegin_data\n" +
                                                      block + "end_data\n").encode())
    write("conversion_table_fuzz", "anonymous.bin", b"begin_data\n0 1\n\n----\n")


def remote_model():
    event = (b'{"id":7,"sclk":123456,"baseline":0.5,"model":"m","isNoiseEvent":0,"mpLength":3,"amplitude":"1 2",'
             b'"time":"0 1","lateTrigger":false,"backgroundModelAmplitudes":[],"backgroundModelTimes":[],'
             b'"clusterLength":[],"auxiliary":[],"lines":[]}')
    write("remote_model_fuzz", "event.bin", b"\x00" + event)
    write("remote_model_fuzz", "token.bin", b"\x01" + b'{"accessToken":"t","issuer":"halden","expiresAt":1700000000000}')
    write("remote_model_fuzz", "page.bin", b"\x03" + b'{"items":[{"amplitude":0.1,"timeAtPeak":0.1}],"total":1}')


def chemistry():
    # First byte 0: descriptive string, 1: structural formula, 2: display token, 3: periodic-table entries.
    write("chemistry_fuzz", "descriptive.bin", b"\x00" + b"C2H5OH")
    write("chemistry_fuzz", "structural.bin", b"\x01" + b"CH3(CH2)2COOH")
    write("chemistry_fuzz", "token.bin", b"\x02" + b"56Fe")
    # 4: a colour blob, 5: a cluster-ion blob (keyed archives of one object).
    with open(os.path.join(ROOT, "..", "Chemistry", "color-named.blob"), "rb") as source:
        write("chemistry_fuzz", "color.bin", b"\x04" + source.read())
    ion = plistlib.dumps({"uuid": "5E4D1C2B-3A49-4F8E-9D7C-6B5A4E3D2C1B", "length": 3},
                         fmt=plistlib.FMT_BINARY)
    write("chemistry_fuzz", "cluster-ion.bin", b"\x05" + plistlib.dumps(
        {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": plistlib.UID(1)},
         "$objects": ["$null", ion]}, fmt=plistlib.FMT_BINARY))
    # 6: a line type in an old object-graph archive.
    with open(os.path.join(ROOT, "..", "Chemistry", "legacy-line-type.archive"), "rb") as source:
        write("chemistry_fuzz", "legacy-line-type.bin", b"\x06" + source.read())
    # 6 also: a line-type library archived by an older version.
    with open(os.path.join(ROOT, "..", "Chemistry", "legacy-line-type-library.archive"), "rb") as source:
        write("chemistry_fuzz", "legacy-line-type-library.bin", b"\x06" + source.read())
    write("chemistry_fuzz", "elements.bin", b"\x03" + plistlib.dumps(
        [{"symbol": "H", "name": "Hydrogen", "atomicNumber": 1, "mass": 1.008},
         {"symbol": "Fe", "name": "Iron", "atomicNumber": 26, "mass": 55.845}]))


def targets():
    contamination = {"uuid": "6B29FC40-CA47-1067-B31D-00DD010662DA", "mass": 27.98,
                     "specieUUID": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "controlParameter": 1,
                     "contaminationModel": 2, "contaminationModelParameters": [0.5, 1.25],
                     "contaminationModelParametersSigma": [0.01, 0.02], "hasLowerThreshold": True,
                     "lowerThreshold": 2.5, "hasUpperThreshold": False, "upperThreshold": 100.0}
    target = {"id": "D4F5A6B7-C8D9-4EAF-8B1C-2D3E4F5A6B7C", "name": "Gold foil", "identifier": "gold",
              "version": 3.0, "revision": 2, "lastSaved": datetime.datetime(2024, 2, 29, 23, 59, 58),
              "lastRevisedBy": "", "contaminations": [contamination], "material": "Au", "type": 0,
              "solute1Molarity": {"value": 0.5, "unit": {"symbol": "M",
                                                         "converter": {"coefficient": 1.0, "constant": 0.0}}},
              "references": [], "privateAccess": False, "isDefault": False, "createdOn": "seed"}
    data = plistlib.dumps(target, fmt=plistlib.FMT_BINARY)
    write("target_fuzz", "archive.bin", b"\x00" + archive(["$null", data]))
    write("target_fuzz", "contamination.bin", b"\x01" + json.dumps(contamination).encode())


def spk(segments, big_endian=False):
    """An SPK file of discrete-state segments: (type, target, centre, epochs,
    states, tail words), each segment's data followed by its directory and the
    tail words of its type."""
    order = ">" if big_endian else "<"
    words, summaries = [], []
    address = 3 * 128 + 1
    for kind, target, centre, epochs, states, tail in segments:
        data = [v for state in states for v in state]
        if kind in (9, 13):
            data += epochs + [epochs[i] for i in range(100, len(epochs), 100)]
        data += tail
        summaries.append((epochs[0], epochs[-1], target, centre, 1, kind, address, address + len(data) - 1))
        words += data
        address += len(data)
    head = bytearray(1024)
    head[0:8] = b"DAF/SPK "
    struct.pack_into(order + "ii", head, 8, 2, 6)
    head[16:76] = b" " * 60
    struct.pack_into(order + "iii", head, 76, 2, 2, address)
    head[88:96] = b"BIG-IEEE" if big_endian else b"LTL-IEEE"
    summary = bytearray(1024)
    struct.pack_into(order + "ddd", summary, 0, 0.0, 0.0, float(len(summaries)))
    for i, (begin, end, *integers) in enumerate(summaries):
        struct.pack_into(order + "dd6i", summary, 24 + 40 * i, begin, end, *integers)
    names = bytearray(b" " * 1024)
    return bytes(head) + bytes(summary) + bytes(names) + struct.pack(order + f"{len(words)}d", *words)


def circular_states(epochs):
    w = 2 * math.pi / 6000
    return [(7000 * math.cos(w * t), 7000 * math.sin(w * t), 10.0, -7000 * w * math.sin(w * t),
             7000 * w * math.cos(w * t), 0.0) for t in epochs]


def spice():
    # One segment of each discrete-state type: equally spaced states (type 8),
    # states at their own epochs (9, Lagrange; 13, Hermite).
    epochs = [60.0 * i for i in range(12)]
    write("spice_kernel_fuzz", "type8-equal-steps.bin",
          spk([(8, -999, 399, epochs, circular_states(epochs), [0.0, 60.0, 5.0, float(len(epochs))])]))
    write("spice_kernel_fuzz", "type9-lagrange-big-endian.bin",
          spk([(9, -999, 399, epochs, circular_states(epochs), [7.0, float(len(epochs))])], big_endian=True))
    write("spice_kernel_fuzz", "type13-hermite.bin",
          spk([(13, -999, 399, epochs, circular_states(epochs), [3.0, float(len(epochs))])]))
    # Once wrote past the evaluator's window: a type-8 segment of degree 99.
    many = [60.0 * i for i in range(120)]
    write("spice_kernel_fuzz", "crash-type8-degree-99.bin",
          spk([(8, -999, 399, many, circular_states(many), [0.0, 60.0, 99.0, float(len(many))])]))
    folder = os.path.join(ROOT, "..", "spice")
    for name in ("naif0012.tls", "de430sub.bsp", "mro_sclkscet_00100_65536.tsc"):
        with open(os.path.join(folder, name), "rb") as source:
            write("spice_kernel_fuzz", name.replace(".", "-") + ".bin", source.read())
    for name in ("naif0012.tls", "gm_de440.tpc"):
        with open(os.path.join(folder, name), "rb") as source:
            write("spice_text_fuzz", name.replace(".", "-") + ".bin", source.read())


def templates():
    # 0: a template archive file; 1: a template type's JSON; 2, 3: list blobs.
    with open(os.path.join(ROOT, "..", "Chemistry", "color-named.blob"), "rb") as source:
        color = source.read()
    item = {"uuid": "9A1E4D2B-7C3F-4B8A-A1D2-E3F4A5B6C7D8", "createdOn": "seed",
            "lineTypeUUID": "E02B40F0-46CE-44FC-A601-EF72698ECCFF", "detectionProbability": 0.5,
            "controlParameter": 1, "thresholdModel": 3, "controlParameterThresholds": [3.0, 12.5],
            "canTrigger": True, "color": {"color": color}, "massMargin": 0.5, "lineShapeModel": {"none": {}},
            "privateAccess": False, "isDefault": False}
    spectrum_template = {"uuid": "0D5C1D3C-5A7B-4F4E-9E51-3B2D9C1E7A10", "createdOn": "seed", "name": "Ice",
                         "identifier": "ice-1", "version": 3.4, "revision": 2,
                         "lastSaved": datetime.datetime(2024, 1, 2, 3, 4, 5), "lastRevisedBy": "seed",
                         "privateAccess": False, "isDefault": False, "catalogItems": [item]}
    write("template_fuzz", "template-archive.bin",
          b"\x00" + archive(["$null", plistlib.dumps(spectrum_template, fmt=plistlib.FMT_BINARY)]))
    as_json = dict(item, color={"color": base64.b64encode(color).decode()})
    write("template_fuzz", "template-type.bin", b"\x01" + json.dumps(as_json).encode())
    write("template_fuzz", "double-array.bin",
          b"\x02" + archive(["$null", plistlib.dumps({"array": [-0.0, 1e-300, 2.5]}, fmt=plistlib.FMT_BINARY)]))
    write("template_fuzz", "uuid-array.bin", b"\x03" + archive(
        ["$null", plistlib.dumps({"uuids": [item["uuid"], item["uuid"]]}, fmt=plistlib.FMT_BINARY)]))


def references():
    # First byte 0: a dragged reference (JSON), 1: a material's keyed form (JSON),
    # 2: a reference-library archive, 3: a remote line-type record with its molecule text.
    reference = {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "type": 0, "key": "k", "author": "A",
                 "journal": None, "publisher": None, "school": None, "institution": None, "organization": None,
                 "title": "T", "booktitle": None, "note": None, "year": "2004", "volume": None, "pages": "1-2",
                 "url": "https://example.org", "doi": None}
    write("references_fuzz", "reference.bin", b"\x00" + json.dumps(reference).encode())
    density = {"value": 3200.0, "unit": {"symbol": "kg/m³", "converter": {"coefficient": 1.0, "constant": 0.0}}}
    material = {"id": "6FA459EA-EE8A-3CA4-894E-DB77E160355E", "name": "Olivine", "material": "silicate",
                "batch": None, "density": density, "isCoated": True, "coatingDensity": density,
                "coatingThickness": {"value": 1e-7, "unit": {"symbol": "m", "converter": {"coefficient": 1.0,
                                                                                        "constant": 0.0}}}}
    write("references_fuzz", "material.bin", b"\x01" + json.dumps(material, ensure_ascii=False).encode())
    library = {"id": "886313E1-3B8A-5372-9B90-0C9AEE199E5D", "name": "Sources", "version": 1.4, "revision": 2,
               "lastSaved": 700000000.0, "lastRevisedBy": "", "references": [reference]}
    library = json.loads(json.dumps(library).replace("null", '"$null"'))
    library["lastSaved"] = datetime.datetime(2023, 3, 8, 20, 26, 40)
    inner = plistlib.dumps(library, fmt=plistlib.FMT_BINARY)
    write("references_fuzz", "library.bin", b"\x02" + archive(["$null", inner]))
    molecule = {"id": "11111111-2222-3333-4444-555555555555", "abundance": 1.0, "multiplicity": 1,
                "string": "H!L2!NO", "atoms": []}
    record = {"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "alternatives": [{"molecule": json.dumps(molecule),
              "mass": 1.0, "ionType": 0, "isStructureUnknown": False, "moleculeCategory": 0, "alternatives": []}],
              "name": "water", "mass": 18.0106, "ionType": 0, "isStructureUnknown": False,
              "molecule": json.dumps(molecule), "moleculeCategory": 1, "speedOfSound": 1497.0}
    write("references_fuzz", "line-type-record.bin", b"\x03" + json.dumps(record).encode())


if __name__ == "__main__":
    coding()
    rice()
    lecroy()
    extraction()
    definitions()
    conversion_tables()
    remote_model()
    chemistry()
    references()
    targets()
    spice()
    templates()
