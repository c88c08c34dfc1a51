#!/usr/bin/env python3
"""A time-stamping authority for the tests, on 127.0.0.1 only.

Makes its own authorities in DIR on start (openssl): ca.crt (the TSA's root),
tsa.crt (critical extendedKeyUsage timeStamping, issued by ca.crt) and
plain.crt (the same without the usage), both naming this server's /crl as
their CRL distribution point, and ca.crl (DER, the root's empty revocation
list); then answers RFC 3161 requests with `openssl ts -reply`. Prints the
port it listens on (an ephemeral one) as its first line and serves until it
is ended.

Paths (POST):
  /             a token signed by tsa.crt, with the chain
  /no-usage     the same token's content signed again by plain.crt
  /rejection    a response with status "rejection" and no token
  /garbage      200 with bytes that are no response
  /status/NNN   an empty answer with HTTP status NNN
  /slow/N       waits N seconds, then answers as /
  /echo         the request's body with its content type
  /big          300 KiB of zeros

Each request's path is appended to DIR/requests, one a line, before it is
answered: a test counts how often it was asked.

Paths (GET):
  /crl          ca.crl
"""
import http.server
import os
import subprocess
import sys
import tempfile
import time

DIR = sys.argv[1]


def run(*args, data=None):
    return subprocess.run(args, input=data, check=True, capture_output=True).stdout


def make_authorities(port):
    def path(name):
        return os.path.join(DIR, name)

    run("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
        "-nodes", "-keyout", path("ca.key"), "-out", path("ca.crt"), "-days", "3650",
        "-subj", "/CN=Test TSA Root/O=Frostmark Tests",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    for name, usage in (("tsa", "critical,timeStamping"), ("plain", None)):
        run("openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", path(name + ".key"), "-out", path(name + ".csr"),
            "-subj", "/CN=Test TSA " + name + "/O=Frostmark Tests")
        with open(path(name + ".ext"), "w") as ext:
            ext.write("basicConstraints=critical,CA:FALSE\n"
                      "keyUsage=critical,digitalSignature,nonRepudiation\n")
            ext.write(f"crlDistributionPoints=URI:http://127.0.0.1:{port}/crl\n")
            if usage:
                ext.write("extendedKeyUsage=" + usage + "\n")
        run("openssl", "x509", "-req", "-in", path(name + ".csr"), "-CA", path("ca.crt"),
            "-CAkey", path("ca.key"), "-CAcreateserial", "-days", "3650", "-sha256",
            "-extfile", path(name + ".ext"), "-out", path(name + ".crt"))
    with open(path("tsa.cnf"), "w") as cnf:
        cnf.write(f"""[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
dir = {DIR}
serial = $dir/serial
signer_cert = $dir/tsa.crt
certs = $dir/ca.crt
signer_key = $dir/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
""")
    with open(path("serial"), "w") as serial:
        serial.write("01\n")
    # The root's revocation list: nothing revoked.
    open(path("index.txt"), "w").close()
    with open(path("crlnumber"), "w") as number:
        number.write("01\n")
    with open(path("ca.cnf"), "w") as cnf:
        cnf.write(f"""[ ca ]
default_ca = ca_config
[ ca_config ]
database = {DIR}/index.txt
crlnumber = {DIR}/crlnumber
default_md = sha256
default_crl_days = 30
""")
    run("openssl", "ca", "-gencrl", "-batch", "-config", path("ca.cnf"), "-keyfile",
        path("ca.key"), "-cert", path("ca.crt"), "-out", path("ca.crl.pem"))
    run("openssl", "crl", "-in", path("ca.crl.pem"), "-outform", "DER", "-out", path("ca.crl"))


def der_length(n):
    if n < 0x80:
        return bytes([n])
    digits = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(digits)]) + digits


def reply(query):
    with tempfile.NamedTemporaryFile(dir=DIR, suffix=".tsq", delete=False) as q:
        q.write(query)
    try:
        return run("openssl", "ts", "-reply", "-config", os.path.join(DIR, "tsa.cnf"),
                   "-queryfile", q.name)
    finally:
        os.unlink(q.name)


def resigned(query, name):
    """The token of a good reply, its TSTInfo signed again by NAME's key."""
    with tempfile.TemporaryDirectory(dir=DIR) as work:
        token = os.path.join(work, "token.der")
        with open(os.path.join(work, "reply.der"), "wb") as f:
            f.write(reply(query))
        run("openssl", "ts", "-reply", "-in", os.path.join(work, "reply.der"), "-token_out",
            "-out", token)
        tst = run("openssl", "cms", "-verify", "-noverify", "-inform", "DER", "-in", token)
        signed = run("openssl", "cms", "-sign", "-binary", "-nodetach", "-cades", "-nosmimecap",
                     "-econtent_type", "1.2.840.113549.1.9.16.1.4", "-md", "sha256",
                     "-signer", os.path.join(DIR, name + ".crt"),
                     "-inkey", os.path.join(DIR, name + ".key"), "-outform", "DER", data=tst)
    status = bytes.fromhex("3003020100")
    body = status + signed
    return b"\x30" + der_length(len(body)) + body


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/timestamp-reply"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        size = int(self.headers.get("Content-Length", "0"))
        query = self.rfile.read(size)
        path = self.path
        with open(os.path.join(DIR, "requests"), "a") as log:
            log.write(path + "\n")
        if path.startswith("/slow/"):
            time.sleep(float(path[len("/slow/"):]))
            path = "/"
        if path == "/":
            self.answer(200, reply(query))
        elif path == "/no-usage":
            self.answer(200, resigned(query, "plain"))
        elif path == "/rejection":
            self.answer(200, bytes.fromhex("30053003020102"))
        elif path == "/garbage":
            self.answer(200, b"this is no time-stamp response")
        elif path.startswith("/status/"):
            self.answer(int(path[len("/status/"):]), b"", "text/plain")
        elif path == "/echo":
            self.answer(200, query, self.headers.get("Content-Type", ""))
        elif path == "/big":
            self.answer(200, bytes(300 * 1024), "application/octet-stream")
        else:
            self.answer(404, b"", "text/plain")

    def do_GET(self):
        if self.path == "/crl":
            with open(os.path.join(DIR, "ca.crl"), "rb") as crl:
                self.answer(200, crl.read(), "application/pkix-crl")
        else:
            self.answer(404, b"", "text/plain")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    make_authorities(server.server_address[1])
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
