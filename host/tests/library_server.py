#!/usr/bin/env python3
"""A stand-in Scripture library for the download tests, on 127.0.0.1 over HTTPS.

Makes a throw-away certificate authority (and a stranger one nobody should trust) in the
folder given, prints "port N", then answers /Scriptures/<id>_usfm.zip by the id:
  sized-N     200 with a declared length and N bytes
  unsized-N   200 with no length, the body ending with the connection
  status-N    that status
  short       declares 1,000 bytes, sends 100 and hangs up
  stall       declares 1,000 bytes, sends 100, then the rest only 30 s later
  pair-N      like sized-N once two pair requests are in at the same time
  any other   the zip <id>_usfm.zip of the folder when a test put one there, else 404
Body byte i is i % 251. It also serves the update server's files from the folder's
"updates" folder at /updates/<name>: with their length, or without it when the name has
"unsized" in it; a package (".deb") only to a request that asks for application/octet-stream.
After each request it prints the path and "complete", or "cut" and the body bytes written
when the client went away first."""
import http.server
import os
import select
import ssl
import subprocess
import sys
import threading

folder = sys.argv[1]
BLOCK = bytes(range(251)) * 256
pair = threading.Barrier(2, timeout=60)
printing = threading.Lock()


def openssl(*args):
    subprocess.run(['openssl', *args], check=True, capture_output=True)


def new_key(name):
    return ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-keyout', f'{folder}/{name}.key']


def make_certificates():
    for authority in ('authority', 'stranger'):
        openssl('req', '-x509', *new_key(authority), '-days', '1', '-subj', f'/CN=test {authority}',
                '-out', f'{folder}/{authority}.pem')
    with open(f'{folder}/server.ext', 'w') as ext:
        ext.write('subjectAltName=IP:127.0.0.1\n')
    openssl('req', '-new', *new_key('server'), '-subj', '/CN=127.0.0.1', '-out', f'{folder}/server.csr')
    openssl('x509', '-req', '-in', f'{folder}/server.csr', '-CA', f'{folder}/authority.pem',
            '-CAkey', f'{folder}/authority.key', '-CAcreateserial', '-days', '1',
            '-extfile', f'{folder}/server.ext', '-out', f'{folder}/server.pem')


class Cut(Exception):
    pass


class Library(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        self.sent = 0
        outcome = 'complete'
        try:
            if self.path.startswith('/updates/'):
                self.update_file(self.path.removeprefix('/updates/'))
            else:
                self.answer(self.path.removeprefix('/Scriptures/').removesuffix('_usfm.zip'))
            self.wfile.flush()
        except (Cut, OSError):
            outcome = f'cut {self.sent}'
        with printing:
            print(self.path, outcome, flush=True)
        self.close_connection = True

    def answer(self, id):
        kind, _, number = id.lower().partition('-')
        if kind == 'status':
            self.head(int(number), 0)
        elif kind in ('sized', 'unsized'):
            self.head(200, int(number) if kind == 'sized' else None)
            self.body(int(number))
        elif kind == 'pair':
            try:
                pair.wait()
            except threading.BrokenBarrierError:
                self.head(503, 0)
                return
            self.head(200, int(number))
            self.body(int(number))
        elif kind in ('short', 'stall'):
            self.head(200, 1000)
            self.body(100)
            if kind == 'stall':
                self.wait_for_client_to_go()
                self.body(1000)
        else:
            self.file(f'{folder}/{id}_usfm.zip')

    def file(self, name, sized=True):
        if not os.path.isfile(name):
            page = b'<h1>Not Found</h1>'  # as a web server's own page, longer than some files
            self.head(404, len(page))
            self.wfile.write(page)
            return
        with open(name, 'rb') as data:
            body = data.read()
        self.head(200, len(body) if sized else None)
        self.wfile.write(body)
        self.sent = len(body)

    def update_file(self, name):
        if '/' in name:
            self.head(404, 0)
        elif name.endswith('.deb') and self.headers.get('Accept') != 'application/octet-stream':
            self.head(406, 0)
        else:
            self.file(os.path.join(folder, 'updates', name), sized='unsized' not in name)

    def head(self, status, length):
        self.send_response(status)
        if length is not None:
            self.send_header('Content-Length', str(length))
        self.end_headers()

    def body(self, size):
        while self.sent < size:
            piece = BLOCK[:min(len(BLOCK), size - self.sent)]
            self.wfile.write(piece)
            self.sent += len(piece)

    # A client without a stall limit gets the rest after a long pause.
    def wait_for_client_to_go(self):
        readable, _, _ = select.select([self.connection], [], [], 30)
        if readable and not self.connection.recv(1):
            raise Cut()


make_certificates()
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Library)
tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
tls.load_cert_chain(f'{folder}/server.pem', f'{folder}/server.key')
server.socket = tls.wrap_socket(server.socket, server_side=True)
print('port', server.server_address[1], flush=True)
server.serve_forever()
