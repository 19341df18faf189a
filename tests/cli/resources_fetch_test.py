#!/usr/bin/env python3
"""Runs `corvale resources fetch` against an HTTPS server of its own in a
temporary folder: the reference database installed when the digests match,
nothing installed when they do not or the host cannot be reached."""

import hashlib
import http.server
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest

CORVALE = sys.argv[1]
SHIPPED = sys.argv[2]


class ResourceFetch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="corvale-resources-cli-")
        self.served = {}
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                        self.path("key.pem"), "-out", self.path("cert.pem")], check=True, capture_output=True)
        served = self.served

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = served.get(self.path)
                self.send_response(200 if body is not None else 404)
                self.send_header("Content-Length", str(len(body or b"")))
                self.end_headers()
                self.wfile.write(body or b"")

            def log_message(self, *arguments):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.path("cert.pem"), self.path("key.pem"))
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.thread = threading.Thread(target=self.server.serve_forever)
        self.thread.start()
        self.host = "https://127.0.0.1:%d/SpectrumResources" % self.server.server_address[1]
        self.env = dict(os.environ, CORVALE_HOME=self.path("home"))

    def tearDown(self):
        self.server.shutdown()
        self.thread.join()
        self.server.server_close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def serve(self, digest=None):
        with open(SHIPPED, "rb") as f:
            database = f.read()
        self.served["/SpectrumResources/files.json"] = json.dumps(["reference.sqlite"]).encode()
        self.served["/SpectrumResources/manifest.json"] = json.dumps(
            {"reference.sqlite": digest or hashlib.sha256(database).hexdigest()}).encode()
        self.served["/SpectrumResources/reference.sqlite"] = database
        return database

    def fetch(self, host=None):
        return subprocess.run([CORVALE, "resources", "fetch", "--host", host or self.host, "--ca-file",
                               self.path("cert.pem")], capture_output=True, text=True, env=self.env)

    def installed(self):
        return os.path.join(self.path("home"), "Reference", "reference.sqlite")

    def test_a_checked_database_becomes_the_users(self):
        database = self.serve()
        run = self.fetch()
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        with open(self.installed(), "rb") as f:
            self.assertEqual(f.read(), database)

    def test_failures_install_nothing(self):
        cases = [("wrong digest", "0" * 64, None), ("no such host", None, "https://127.0.0.1:1/SpectrumResources")]
        for label, digest, host in cases:
            with self.subTest(label):
                self.serve(digest)
                run = self.fetch(host)
                self.assertEqual(run.returncode, 1, label + run.stdout + run.stderr)
                self.assertRegex(run.stderr, r"^corvale: \S")
                self.assertFalse(os.path.exists(self.installed()), label)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
