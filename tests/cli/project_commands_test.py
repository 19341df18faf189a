#!/usr/bin/env python3
"""Runs `corvale project ...` on the shipped sample in a temporary folder:
documents made, merged, exported and summarised, and every failure leaving
the document as it was."""

import json
import os
import plistlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from datetime import datetime, timedelta, timezone

CORVALE = sys.argv[1]
SOURCE = sys.argv[2]
SAMPLE = os.path.join(SOURCE, "resources", "samples", "tavo-fsw9-sample.tlm")


def read(path):
    with open(path) as f:
        return f.read()


def packets_of(text):
    """The objects of a packet export: JSON texts back to back."""
    decoder, at, found = json.JSONDecoder(), 0, []
    while at < len(text):
        value, at = decoder.raw_decode(text, at)
        found.append(value)
    return found


def date_text(epoch, seconds):
    """The date `seconds` after `epoch`, as the summary writes it."""
    return (epoch + timedelta(seconds=seconds)).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"


def stored_properties(document):
    """The project's property list inside a document's keyed archive."""
    with open(document, "rb") as f:
        archive = plistlib.load(f)
    inner = [o for o in archive["$objects"] if isinstance(o, bytes) and o.startswith(b"bplist")]
    return plistlib.loads(inner[0])


def packet_key(packet):
    return (packet["apid"], packet["sequenceCount"], packet["packetGenerationTime"], packet["data"])


class ProjectCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="corvale-project-cli-")
        cls.env = dict(os.environ, CORVALE_HOME=os.path.join(cls.folder, "home"),
                       CORVALE_RESOURCES=os.path.join(SOURCE, "resources"))
        cls.sample_doc = cls.path("sample.corvale")
        cls.created = cls.run_corvale("project", "create", SAMPLE, "-o", cls.sample_doc)
        # The plain import of the same file, as the reference for what the project keeps.
        cls.run_corvale("import", SAMPLE, "-q", "--packets-json", cls.path("plain-packets.json"),
                        "--events-json", cls.path("plain-events.json"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder, name)

    @classmethod
    def run_corvale(cls, *arguments):
        return subprocess.run([CORVALE, *arguments], capture_output=True, text=True, env=cls.env)

    def info(self, document):
        run = self.run_corvale("project", "info", document)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout

    def field(self, text, name):
        found = re.search(r"^" + re.escape(name) + r": (.*)$", text, re.M)
        self.assertIsNotNone(found, name + " in\n" + text)
        return found.group(1)

    def copy_of_sample(self, name):
        target = self.path(name)
        shutil.copyfile(self.sample_doc, target)
        return target

    def test_the_sample_becomes_a_document_with_every_packet_spectrum_and_catalog(self):
        self.assertEqual(self.created.returncode, 0, self.created.stderr)
        info = self.info(self.sample_doc)
        plain = packets_of(read(self.path("plain-packets.json")))
        plain_events = json.loads(read(self.path("plain-events.json")))
        self.assertEqual(len(plain_events), 57)
        self.assertEqual(self.field(info, "Spectra"), "57")
        self.assertEqual(self.field(info, "Packets"), str(len(plain)))
        self.assertEqual(self.field(info, "Catalogs"), "1")
        self.assertEqual(self.field(info, "Project"), "tavo-fsw9-sample")
        self.assertEqual(self.field(info, "Instrument"), "TAVO version 1")
        self.assertEqual(self.field(info, "Clock epoch"), "2010-01-01T12:00:00Z")
        for kind in ["Health & Status", "Science Transfer", "Science Catalog", "Event Message", "Hardware"]:
            self.assertRegex(info, r"\n  " + re.escape(kind) + r" +\d+\n")
        # The data range is that of the packets' generation times, read by the plain import.
        times = [p["packetGenerationTime"] for p in plain]
        self.assertEqual(self.field(info, "Data range").split(" of the")[0],
                         "%.6f s to %.6f s" % (min(times), max(times)))
        epoch = datetime(2010, 1, 1, 12, tzinfo=timezone.utc)
        self.assertIn("(%s to %s)" % (date_text(epoch, min(times)), date_text(epoch, max(times))),
                      self.field(info, "Data range"))

    def test_the_data_range_leaves_out_science_packets_alike_when_made_and_read_back(self):
        # The sample's housekeeping of the first 5000 s and all its science
        # packets, which run on to 700010710 s.
        sample, kept, at = open(SAMPLE, "rb").read(), bytearray(), 0
        while at + 12 <= len(sample):
            apid = struct.unpack(">H", sample[at:at + 2])[0] & 0x7FF
            length = struct.unpack(">H", sample[at + 4:at + 6])[0] + 7
            seconds = struct.unpack(">I", sample[at + 6:at + 10])[0]
            if apid == 1424 or (apid == 1408 and seconds < 700005000):
                kept += sample[at:at + length]
            at += length
        telemetry, document = self.path("early-housekeeping.tlm"), self.path("early-housekeeping.corvale")
        with open(telemetry, "wb") as out:
            out.write(kept)
        created = self.run_corvale("project", "create", telemetry, "-o", document)
        self.assertEqual(created.returncode, 0, created.stderr)
        expected = "700000000.000000 s to 700004999.000000 s of the instrument clock " \
                   "(2032-03-08T08:26:40.000Z to 2032-03-08T09:49:59.000Z)"
        self.assertEqual(self.field(created.stdout, "Data range"), expected)
        self.assertEqual(self.field(self.info(document), "Data range"), expected)
        self.assertEqual(self.field(self.info(document), "Spectra"), "57")
        os.remove(document)
        os.remove(telemetry)

    def test_the_range_dates_are_the_projects_before_its_launch_time(self):
        # Clock times up to the launch time count from the instrument's start
        # (here the first packet's date), later ones from the epoch.
        document = self.path("late-launch.corvale")
        launch = 700011800
        created = self.run_corvale("project", "create", SAMPLE, "-o", document, "--launch-time", str(launch))
        self.assertEqual(created.returncode, 0, created.stderr)
        start = datetime(2010, 1, 1, 12, tzinfo=timezone.utc) + timedelta(seconds=700000000)
        expected = "(%s to %s)" % (date_text(start, 700000000 - launch), date_text(start, 700010800 - launch))
        self.assertIn(expected, self.field(created.stdout, "Data range"))
        self.assertIn(expected, self.field(self.info(document), "Data range"))
        os.remove(document)

    def test_the_export_holds_what_the_plain_import_reads(self):
        run = self.run_corvale("project", "export", self.sample_doc, "--packets-json", self.path("packets.json"),
                               "--events-json", self.path("events.json"))
        self.assertEqual(run.returncode, 0, run.stderr)
        exported = packets_of(read(self.path("packets.json")))
        plain = packets_of(read(self.path("plain-packets.json")))
        # The document keeps its packets by record type: the same packets, in another order.
        self.assertEqual(sorted(packet_key(p) for p in exported), sorted(packet_key(p) for p in plain))
        events = json.loads(read(self.path("events.json")))
        plain_events = json.loads(read(self.path("plain-events.json")))
        self.assertEqual([(e["eventNumber"], e["instrumentTime"]) for e in events],
                         [(e["eventNumber"], e["instrumentTime"]) for e in plain_events])

    def test_the_choices_reach_the_document(self):
        document = self.path("chosen.corvale")
        run = self.run_corvale("import", SAMPLE, "--project", document, "--name", "Run_2031_045_12_30_05",
                               "--mission-phase", "simulation", "--time-zone", "met", "--clock-epoch",
                               "2020-01-01T00:00:00Z", "--launch-time", "123.5")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(stored_properties(document)["instrumentLaunchTime"], 123.5)
        info = self.info(document)
        self.assertEqual(self.field(info, "Project"), "Run_2031_045_12_30_05")
        self.assertEqual(self.field(info, "Mission phase"), "Simulation")
        self.assertEqual(self.field(info, "Time zone"), "MET")
        self.assertEqual(self.field(info, "Clock epoch"), "2020-01-01T00:00:00Z")
        self.assertEqual(self.field(info, "Spectra"), "57")
        start = float(self.field(info, "Data range").split(" s to")[0])
        self.assertIn("(%s to" % date_text(datetime(2020, 1, 1, tzinfo=timezone.utc), start),
                      self.field(info, "Data range"))
        os.remove(document)

    def test_a_merge_keeps_the_documents_identifier(self):
        document = self.copy_of_sample("merged.corvale")
        identifier = self.field(self.info(document), "Identifier")
        for arguments, name in [(["--name", "Merged", "--launch-time", "42"], "Merged"), (["--catalogs"], "Merged")]:
            run = self.run_corvale("project", "import", document, SAMPLE, *arguments)
            self.assertEqual(run.returncode, 0, run.stderr)
            info = self.info(document)
            self.assertEqual(self.field(info, "Identifier"), identifier, arguments)
            self.assertEqual(self.field(info, "Project"), name, arguments)
            self.assertEqual(self.field(info, "Spectra"), "57", arguments)
            self.assertEqual(self.field(info, "Catalogs"), "1", arguments)
        self.assertEqual(stored_properties(document)["instrumentLaunchTime"], 42.0)
        os.remove(document)

    def test_a_merge_reads_the_file_as_the_documents_flight_software_unless_told(self):
        document = self.path("fsw5.corvale")
        run = self.run_corvale("project", "create", SAMPLE, "-o", document, "--fsw", "5")
        self.assertEqual(run.returncode, 0, run.stderr)
        for arguments, fsw in [([], "FSW version 5"), (["--fsw", "9"], "FSW version 9"), ([], "FSW version 9")]:
            run = self.run_corvale("project", "import", document, SAMPLE, *arguments)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(self.field(run.stdout, "Flight software"), fsw, arguments)
            self.assertEqual(self.field(self.info(document), "Flight software"), fsw, arguments)
        os.remove(document)

    def test_failures_leave_the_document_as_it_was(self):
        garbage = self.path("garbage.tlm")
        with open(garbage, "wb") as out:
            out.write(bytes(range(256)) * 64)
        damaged = self.path("damaged.corvale")
        with open(self.sample_doc, "rb") as source, open(damaged, "wb") as out:
            out.write(source.read()[:4096])
        cases = [
            ("unstored version", "doc", ["project", "create", SAMPLE, "-o", "{doc}", "--version", "7"]),
            ("missing file", "doc", ["project", "create", self.path("missing.tlm"), "-o", "{doc}"]),
            ("not telemetry", "doc", ["project", "create", garbage, "-o", "{doc}"]),
            ("no such epoch", "doc", ["project", "create", SAMPLE, "-o", "{doc}", "--clock-epoch", "soon"]),
            ("no such day", "doc", ["project", "create", SAMPLE, "-o", "{doc}", "--clock-epoch",
                                    "2020-02-30T00:00:00Z"]),
            ("no launch time", "doc", ["project", "create", SAMPLE, "-o", "{doc}", "--launch-time", "nan"]),
            ("endless launch time", "doc", ["import", SAMPLE, "--project", "{doc}", "--launch-time", "inf"]),
            ("import --project", "doc", ["import", SAMPLE, "--project", "{doc}", "--version", "7"]),
            ("import --project with exports", "doc", ["import", SAMPLE, "--project", "{doc}", "--packets-json",
                                                      self.path("never.json")]),
            ("merge of a missing file", "doc", ["project", "import", "{doc}", self.path("missing.tlm")]),
            ("merge of garbage", "doc", ["project", "import", "{doc}", garbage]),
            ("merge into a damaged document", "damaged", ["project", "import", "{doc}", SAMPLE]),
            ("export of a damaged document", "damaged", ["project", "export", "{doc}", "--packets-json",
                                                           self.path("never.json")]),
            ("info of a damaged document", "damaged", ["project", "info", "{doc}"]),
        ]
        for label, which, arguments in cases:
            with self.subTest(label):
                document = self.copy_of_sample("kept.corvale") if which == "doc" else damaged
                with open(document, "rb") as f:
                    before = f.read()
                run = self.run_corvale(*[a.replace("{doc}", document) for a in arguments])
                self.assertEqual(run.returncode, 1, label + "\n" + run.stdout + run.stderr)
                self.assertRegex(run.stderr, r"^corvale: \S", label)
                with open(document, "rb") as f:
                    self.assertEqual(f.read(), before, label)
                self.assertEqual(sorted(n for n in os.listdir(self.folder) if n.startswith(".")), [], label)
        self.assertFalse(os.path.exists(self.path("never.json")))
        # A usage error fails as any other failure does, saying what is wrong.
        for arguments in (["project", "info"], ["project", "create", SAMPLE], ["project", "frobnicate"]):
            with self.subTest(" ".join(arguments)):
                run = self.run_corvale(*arguments)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertNotEqual(run.stderr.strip(), "")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
