#!/usr/bin/env python3
"""A loopback HTTPS server for the online tests: one certificate, a handful of pages that
reply in the ways a real server may (chunked, oversized, a slow drip, many keys), a
stand-in of the game server's login, posting rules and upload, and of the update server:
the files a test puts in the folder "static" beside the request log are served under
/static/NAME, /static/nolength/NAME (no Content-Length) and /static/hold/NAME (the first
half, then the rest once the test made the file "release"); /update/ serves "manifest.txt"
from there. A game-server request with "silent=1" in its query is never answered. It prints
"PORT <n>" once it listens and appends each request (request line, headers, body) to the
request log.

usage: tls_test_server.py CERT KEY REQUEST_LOG
"""
import http.server
import os
import re
import ssl
import sys
import threading
import time
import urllib.parse

CERT, KEY, LOG = sys.argv[1:4]
LOG_LOCK = threading.Lock()
TOKEN = "tok-3f9a"
STATIC = os.path.join(os.path.dirname(os.path.abspath(LOG)), "static")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self):
        lines = "".join("%s: %s\n" % (name, value) for name, value in self.headers.items())
        return (self.requestline + "\n" + lines + "\n").encode("latin-1")

    def record(self, body):
        with LOG_LOCK, open(LOG, "ab") as log:
            log.write(self.head() + body + b"\n----\n")

    def reply(self, text, status=200):
        data = text.encode("latin-1") if isinstance(text, str) else text
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_POST(self):
        self.answer(self.body())

    def do_GET(self):
        self.answer(b"")

    def do_HEAD(self):
        self.record(b"")
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/static/"):
            self.static(path[8:], True)
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()

    def static(self, name, head):
        mode = ""
        if name.startswith(("nolength/", "hold/")):
            mode, name = name.split("/", 1)
        try:
            with open(os.path.join(STATIC, os.path.basename(name)), "rb") as f:
                data = f.read()
        except OSError:
            self.reply("404 not here\r\n", 404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "nolength":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if head:
            return
        if mode == "hold":
            half = len(data) // 2
            self.wfile.write(data[:half])
            self.wfile.flush()
            for _ in range(2400):  # two minutes at most
                if os.path.exists(os.path.join(STATIC, "release")):
                    break
                time.sleep(0.05)
            data = data[half:]
        try:
            self.wfile.write(data)
        except OSError:
            pass  # the client gave up (a cancelled download)

    def served(self, name, otherwise):
        try:
            with open(os.path.join(STATIC, name), "rb") as f:
                self.reply(f.read())
        except OSError:
            self.reply(otherwise)

    def answer(self, body):
        self.record(body)
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        if path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"100 chunked\r\n", b"a=1\r\n", b"b=2\r\n"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/big":
            self.reply("x" * 10000)
        elif path == "/exact":
            self.reply("y" * 4096)
        elif path == "/drip":
            self.send_response(200)
            self.send_header("Content-Length", "1000000")
            self.end_headers()
            try:
                while True:  # until the client gives up
                    self.wfile.write(b"z")
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                pass
        elif path == "/keys":
            self.reply("100 many keys\r\n" + "".join("key%d=value%d\r\n" % (i, i) for i in range(200)))
        elif path == "/missing":
            self.reply("404 not here\r\n", 404)
        elif path == "/echo":
            self.reply(self.head() + body)
        elif path == "/ss_upload.php" and self.command == "POST":
            authorized = self.headers.get("Authorization") == "Bearer " + TOKEN
            # A title that starts with a code ("150 why") is answered with itself.
            wanted = re.search(rb'name="comment"\r\n\r\n(\d+ [^\r]*)\r\n', body)
            if wanted:
                self.reply(wanted.group(1) + b"\r\n")
            else:
                self.reply("100 uploaded %d bytes\r\nauthorized=%d\r\n" % (len(body), authorized))
        elif path == "/ss_regulation.php":
            self.served("regulation.txt", "*Posting rules: one picture at a time.\r\n")
        elif path == "/update/":
            self.served("manifest.txt", "100 no update\n")
        elif path.startswith("/static/"):
            self.static(path[8:], False)
        elif path == "/login.html":
            self.login(body)
        elif path.startswith("/Vostrel/"):
            if "silent=1" in url.query.split("&"):
                # A server that takes the request and never answers (two minutes at most).
                for _ in range(2400):
                    time.sleep(0.05)
                return
            authorized = self.headers.get("Authorization") == "Bearer " + TOKEN
            self.reply("100 %s\r\nquery=%s\r\nauthorized=%d\r\n" % (path[9:], url.query, authorized))
        else:
            self.reply("404 unknown\r\n", 404)

    def login(self, body):
        if os.path.exists(os.path.join(STATIC, "slow-login")):
            time.sleep(0.2)  # a login test that is still running when the game starts
        if self.command == "POST":
            form = urllib.parse.parse_qs(body.decode("latin-1"))
            if form.get("username") == ["alice"] and form.get("password") == ["s3cret pass"]:
                self.reply("100 welcome\r\nnickname=Alice\r\ntoken=%s\r\nrank=3\r\n" % TOKEN)
            else:
                self.reply("201 wrong name or password\r\n")
        elif self.headers.get("Authorization") == "Bearer " + TOKEN:
            self.reply("100 welcome back\r\nnickname=Alice\r\nrank=3\r\n")
        else:
            self.reply("202 please log in again\r\n")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and clients that hang up are part of the tests


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
