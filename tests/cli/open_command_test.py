#!/usr/bin/env python3
"""Runs `corvale open ...` as a new user would, against corvale-app started
offscreen in a home of its own (the shipped reference database installed,
the application's version recorded): a viewer, a window and a dialog of a
document reach the running application, and bad requests end with exit
code 1 and a message."""

import os
import plistlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CORVALE = sys.argv[1]
SOURCE = sys.argv[2]
REFERENCE = sys.argv[3]
SAMPLE = os.path.join(SOURCE, "resources", "samples", "tavo-fsw9-sample.tlm")
DEADLINE = 180  # seconds a log line may take on a loaded machine


def ini_bytes(data):
    """A QSettings INI byte-array value: every byte escaped."""
    return "@ByteArray(" + "".join("\\x%02x" % b for b in data) + ")"


def application_pids(home):
    """The processes that run with this test's own home."""
    found = []
    marker = ("CORVALE_HOME=" + home).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(os.path.join("/proc", entry, "environ"), "rb") as f:
                if marker in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass
    return [pid for pid in found if pid != os.getpid()]


class OpenCommand(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="corvale-open-cli-")
        cls.home = os.path.join(cls.folder, "home")
        os.makedirs(os.path.join(cls.home, "Reference"))
        shutil.copy(REFERENCE, os.path.join(cls.home, "Reference", "reference.sqlite"))
        # A version no build reaches: the start-up finds its resources current.
        with open(os.path.join(cls.home, "Corvale.ini"), "w") as f:
            f.write("[General]\nlastVersion=%s\n" % ini_bytes(plistlib.dumps(10**9, fmt=plistlib.FMT_BINARY)))
        cls.env = dict(os.environ, CORVALE_HOME=cls.home, QT_QPA_PLATFORM="offscreen", CORVALE_LOG_LEVEL="debug",
                       CORVALE_RESOURCES=os.path.join(SOURCE, "resources"))
        cls.env.pop("CORVALE_READY_FD", None)
        cls.document = os.path.join(cls.folder, "Run 1.pack")
        made = subprocess.run([CORVALE, "project", "create", SAMPLE, "-o", cls.document], capture_output=True,
                              text=True, env=cls.env)
        assert made.returncode == 0, made.stderr
        info = subprocess.run([CORVALE, "project", "info", cls.document], capture_output=True, text=True, env=cls.env)
        cls.project_id = re.search(r"Identifier: (\S+)", info.stdout).group(1)
        cls.packet_count = int(re.search(r"Packets: (\d+)", info.stdout).group(1))
        cls.log = os.path.join(cls.folder, "corvale-app.log")

    @classmethod
    def tearDownClass(cls):
        for pid in application_pids(cls.home):
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open(self, *arguments):
        """`corvale open` with the application's log in the test's file."""
        with open(self.log, "a") as log:
            return subprocess.run([CORVALE, "open", *arguments], stdout=log, stderr=log, env=self.env, timeout=DEADLINE)

    def open_captured(self, *arguments):
        return subprocess.run([CORVALE, "open", *arguments], capture_output=True, text=True, env=self.env,
                              timeout=DEADLINE)

    def wait_for(self, pattern, after=0):
        """The first match of `pattern` in the log past offset `after`."""
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            with open(self.log, errors="replace") as f:
                f.seek(after)
                match = re.search(pattern, f.read())
            if match:
                return match
            time.sleep(0.1)  # polling the file; the deadline is what bounds the wait
        with open(self.log, errors="replace") as f:
            self.fail("no %r in the log:\n%s" % (pattern, f.read()[-4000:]))

    def log_size(self):
        return os.path.getsize(self.log) if os.path.exists(self.log) else 0

    def test_1_viewer_of_a_document(self):
        run = self.open(self.document, "--viewer", "waveforms")
        self.assertEqual(run.returncode, 0)
        self.wait_for(r"opening viewer WaveformsView for project " + re.escape(self.project_id))
        # The window lists the document's events and plots the first.
        self.wait_for(r"Event Waveforms of \S+: [1-9][0-9]* events")
        self.wait_for(r"Event Waveforms plotted [1-9][0-9]* graphs")

    def test_1b_the_document_window_shows_its_packets(self):
        match = self.wait_for(r"packet window of project " + re.escape(self.project_id) + r" shows (\d+) packets")
        self.assertGreater(int(match.group(1)), 0)
        self.wait_for(r"Loaded view for project " + re.escape(self.project_id))
        with open(self.log, errors="replace") as f:
            self.assertNotIn("Failed to setup project properly!", f.read())

    def test_2_windows_in_the_running_application(self):
        self.wait_for(r"listening as")
        for name, window in (("settings", "SettingsView"), ("about", "AboutView"),
                             ("releaseNotes", "ReleaseNotesView")):
            start = self.log_size()
            run = self.open("--window", name)
            self.assertEqual(run.returncode, 0, name)
            self.wait_for(r"opening " + window, start)
            if name == "settings":
                self.wait_for(r"settings window shows General at width 715", start)
        with open(self.log, errors="replace") as f:
            self.assertEqual(len(re.findall(r"listening as", f.read())), 1, "one application runs")

    def test_3_dialogs_and_viewers_of_the_document(self):
        self.wait_for(r"listening as")
        for option, name, line in (
                ("--dialog", "project", r"presenting presentProjectDialog"),
                ("--dialog", "filter", r"presenting presentFilterDialog"),
                ("--viewer", "packetsList", r"opening viewer packetListView for project "),
                ("--viewer", "hkTrends", r"opening viewer HKkTrendsView for project "),
                ("--viewer", "instrumentEvents", r"opening viewer InstrumentEventsView for project "),
                ("--viewer", "commandHistory", r"opening viewer CommandHistoryView for project "),
                ("--viewer", "catalog", r"opening viewer CatalogView for project ")):
            start = self.log_size()
            run = self.open(self.document, option, name)
            self.assertEqual(run.returncode, 0, name)
            match = self.wait_for(line + r"(\S*)", start)
            if option == "--viewer":
                self.assertEqual(match.group(1), self.project_id, name)
            if name == "packetsList":
                # The Packets window shows a row for each of the document's packets.
                rows = self.wait_for(r"\[PacketListViewModel\] \[debug\] (\d+) packet rows of project " +
                                     re.escape(self.project_id), start)
                self.assertEqual(int(rows.group(1)), self.packet_count)
        # Without a document: the current document's project.
        start = self.log_size()
        self.assertEqual(self.open("--viewer", "waveforms").returncode, 0)
        self.wait_for(r"opening viewer WaveformsView for project " + re.escape(self.project_id), start)

    def test_4_bad_requests(self):
        wrong = self.open_captured(self.document, "--viewer", "Waveforms")
        self.assertEqual(wrong.returncode, 1)
        self.assertIn("Waveforms", wrong.stderr)
        for name in ("packetsList", "hkTrends", "instrumentEvents", "commandHistory", "waveforms", "catalog"):
            self.assertIn(name, wrong.stderr)
        self.assertEqual(self.open_captured("--window", "Settings").returncode, 1)
        self.assertEqual(self.open_captured("--dialog", "Project Dialog").returncode, 1)
        both = self.open_captured("--dialog", "project", "--window", "about")
        self.assertEqual(both.returncode, 1)

        text = os.path.join(self.folder, "not a document.pack")
        with open(text, "w") as f:
            f.write("plain text")
        for document in (text, os.path.join(self.folder, "missing.pack")):
            unreadable = self.open_captured(document, "--viewer", "waveforms")
            self.assertEqual(unreadable.returncode, 1, document)
            self.assertIn("cannot read", unreadable.stderr)

    def test_5_no_application_beside(self):
        alone = tempfile.mkdtemp(prefix="corvale-open-alone-", dir=os.path.dirname(CORVALE))
        try:
            copy = os.path.join(alone, "corvale")
            try:
                os.link(CORVALE, copy)
            except OSError:
                shutil.copy(CORVALE, copy)
            run = subprocess.run([copy, "open", "--window", "about"], capture_output=True, text=True, env=self.env,
                                 timeout=DEADLINE)
            self.assertEqual(run.returncode, 1)
            self.assertIn("no corvale-app", run.stderr)
        finally:
            shutil.rmtree(alone, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
