#!/usr/bin/env python3
"""A small HTTP server for the driver-download tests, on a free loopback port.

Roles:
  plain  serves the files of --root over HTTP
  tls    the same over HTTPS with --cert/--key
  proxy  a forward HTTP proxy (absolute-URI GET); with --user/--password it answers 407 until
         the client sends those credentials
Special paths of plain and tls:
  /status/<n>        answers status n with a short body
  /cut/<n>           announces n bytes, sends 10 and closes the connection
  /nolength/<n>      sends n bytes without a Content-Length, then closes
  /redirect-http/<p> answers 302 to http://127.0.0.1:<--http-port>/<p>
  /slow/<s>          sends headers, then nothing for s seconds
  /endless           sends bytes without a Content-Length until the client goes away
Every request line is appended to --log. The chosen port is printed on stdout as "PORT <n>".
"""
import argparse
import base64
import http.server
import os
import socketserver
import ssl
import sys
import time
import urllib.error
import urllib.request


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("role", choices=["plain", "tls", "proxy"])
    ap.add_argument("--root", default=".")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--http-port", default="0")
    ap.add_argument("--log")
    args = ap.parse_args()

    def log(line):
        if args.log:
            with open(args.log, "a") as f:
                f.write(line + "\n")

    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def __init__(self, *a, **kw):
            super().__init__(*a, directory=args.root, **kw)

        def log_message(self, fmt, *a):
            pass

        def send_body(self, code, body, length=True):
            self.send_response(code)
            self.send_header("Content-Type", "application/octet-stream")
            if length:
                self.send_header("Content-Length", str(len(body)))
            else:
                self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()

        def do_GET(self):
            log("%s %s %s" % (args.role, self.command, self.path))
            if args.role == "proxy":
                return self.proxy()
            parts = self.path.split("/")
            if len(parts) >= 3 and parts[1] == "status":
                return self.send_body(int(parts[2]), b"status page\n")
            if len(parts) >= 3 and parts[1] == "cut":
                self.send_response(200)
                self.send_header("Content-Length", parts[2])
                self.end_headers()
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                self.close_connection = True
                return
            if len(parts) >= 3 and parts[1] == "nolength":
                self.close_connection = True
                return self.send_body(200, b"x" * int(parts[2]), length=False)
            if len(parts) >= 3 and parts[1] == "redirect-http":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:%s/%s" % (args.http_port, "/".join(parts[2:])))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if len(parts) >= 2 and parts[1] == "endless":
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Connection", "close")
                self.end_headers()
                self.close_connection = True
                chunk = b"e" * 65536
                try:
                    while True:
                        self.wfile.write(chunk)
                except OSError:
                    pass
                return
            if len(parts) >= 3 and parts[1] == "slow":
                self.send_response(200)
                self.send_header("Content-Length", "100")
                self.end_headers()
                self.wfile.flush()
                time.sleep(float(parts[2]))
                self.close_connection = True
                return
            return super().do_GET()

        def proxy(self):
            if args.user:
                want = "Basic " + base64.b64encode(("%s:%s" % (args.user, args.password)).encode()).decode()
                if self.headers.get("Proxy-Authorization") != want:
                    self.send_response(407)
                    self.send_header("Proxy-Authenticate", 'Basic realm="test"')
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
            if not self.path.startswith("http://"):
                return self.send_body(400, b"absolute URI expected\n")
            try:
                opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
                with opener.open(urllib.request.Request(self.path), timeout=120) as r:
                    body = r.read()
                    code = r.status
            except urllib.error.HTTPError as e:
                body, code = e.read(), e.code
            except Exception as e:  # noqa: BLE001
                return self.send_body(502, str(e).encode())
            self.send_body(code, body)

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        allow_reuse_address = True

    server = Server(("127.0.0.1", 0), Handler)
    if args.role == "tls":
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
