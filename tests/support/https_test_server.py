#!/usr/bin/env python3
# A throw-away HTTPS server for tests: serves the files under <root>/www on 127.0.0.1, answers some
# paths as <root>/routes.json says, and records every request in <root>/requests.log.
#
# Usage: https_test_server.py <root> <certificate.pem> <key.pem>
# Prints the port it listens on, then serves until its standard input closes (the test ended).
#
# routes.json maps a path (without query) to how it is answered:
#   {"status": 429}                     that status, with an empty body
#   {"body": "07000100\n"}              that body with status 200 (or "status")
#   {"chunk": 65536, "delay": 0.02}     the body in pieces with a pause after each
#   {"hang": 30}                        no answer for that many seconds, then the connection closes
import http.server
import json
import os
import ssl
import sys
import threading
import time

root, certificate, key = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path, _, query = self.path.partition("?")
        record = {"path": path, "query": query,
                  "headers": {name.lower(): value for name, value in self.headers.items()}}
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write(json.dumps(record) + "\n")
        try:
            with open(os.path.join(root, "routes.json")) as f:
                route = json.load(f).get(path, {})
        except FileNotFoundError:
            route = {}
        if route.get("hang"):
            time.sleep(route["hang"])
            self.close_connection = True
            return
        status = route.get("status", 200)
        body = b""
        if "body" in route:
            body = route["body"].encode()
        elif status == 200:
            file = os.path.join(root, "www", path.lstrip("/"))
            if os.path.isfile(file):
                with open(file, "rb") as f:
                    body = f.read()
            else:
                status = 404
        try:
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            chunk = route.get("chunk", 0)
            if chunk:
                for start in range(0, len(body), chunk):
                    self.wfile.write(body[start:start + chunk])
                    self.wfile.flush()
                    time.sleep(route.get("delay", 0))
            else:
                self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            # The client went away (a cancelled download).
            self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that refuses the certificate or hangs up is part of the tests.
        pass


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_address[1], flush=True)
sys.stdin.read()
os._exit(0)
