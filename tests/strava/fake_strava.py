"""A stand-in for Strava's token endpoint and uploads API over HTTPS on 127.0.0.1.

Usage: fake_strava.py CERT KEY. Prints "PORT <n>" once it listens. Replies are scripted per
endpoint ("token", "upload", "status") through POST /_script/<endpoint> with a JSON list of
{"status", "headers", "body"}; once a script runs out the default reply is used. A reply with
"hold": true is sent only once POST /_release lets it go (one held reply per release, in turn; a
release that comes first lets the next held reply go at once). GET /_log returns every request
seen, the upload's multipart body parsed with the standard library; a request is marked
"closed" once the connection it came on has ended.
"""
import email
import email.policy
import hashlib
import json
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
scripts = {"token": [], "upload": [], "status": []}
log = []
# Held replies: each takes the next ticket and goes once that many releases have come.
releases = threading.Condition(lock)
held = 0
released = 0


def wait_for_release():
    global held
    with lock:
        held += 1
        ticket = held
        releases.wait_for(lambda: released >= ticket)


def release_one():
    global released
    with lock:
        released += 1
        releases.notify_all()


def default(kind, path):
    if kind == "token":
        return {"status": 200, "body": {"access_token": "access-%d" % len(log), "refresh_token": "refresh-%d" % len(log),
                                        "expires_at": time.time() + 6 * 3600, "scope": "read,activity:write",
                                        "athlete": {"id": 1}}}
    if kind == "upload":
        return {"status": 201, "body": {"id": 42, "id_str": "42", "status": "Your activity is still being processed.",
                                        "error": None, "activity_id": None}}
    upload = int(path.rsplit("/", 1)[1])
    return {"status": 200, "body": {"id": upload, "status": "Your activity is ready.", "activity_id": 777}}


def parse_multipart(content_type, body):
    message = email.message_from_bytes(b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body,
                                       policy=email.policy.HTTP)
    parts = []
    for part in message.iter_parts():
        payload = part.get_payload(decode=True)
        entry = {"name": part.get_param("name", header="content-disposition"),
                 "filename": part.get_filename(),
                 "type": part.get("Content-Type")}
        if entry["filename"]:
            entry["size"] = len(payload)
            entry["sha256"] = hashlib.sha256(payload).hexdigest()
        else:
            entry["value"] = payload.decode("utf-8")
        parts.append(entry)
    boundary = message.get_boundary()
    return {"boundary": boundary, "parts": parts,
            "closed": body.endswith(b"\r\n--" + boundary.encode() + b"--\r\n")}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.entries = []  # the requests of this connection

    def finish(self):
        # Runs also when the client went away mid-request.
        with lock:
            for entry in self.entries:
                entry["closed"] = True
        super().finish()

    def reply(self, status, headers=None, body=b""):
        if not isinstance(body, bytes):
            body = json.dumps(body).encode() if not isinstance(body, str) else body.encode()
        headers = headers or {}
        # The scripted Date wins over the server's own.
        self.send_response_only(status)
        if "Date" not in headers:
            self.send_header("Date", self.date_time_string())
        for key, value in headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def scripted(self, kind):
        with lock:
            queue = scripts[kind]
            answer = queue.pop(0) if queue else default(kind, self.path)
        if answer.get("hold"):
            wait_for_release()
        self.reply(answer["status"], answer.get("headers"), answer.get("body", b""))

    def do_GET(self):
        if self.path == "/_log":
            with lock:
                self.reply(200, {"Content-Type": "application/json"}, json.dumps(log))
            return
        entry = {"method": "GET", "path": self.path, "headers": dict(self.headers.items())}
        with lock:
            log.append(entry)
            self.entries.append(entry)
        if self.path.startswith("/api/v3/uploads/"):
            self.scripted("status")
        else:
            self.reply(404)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path.startswith("/_script/"):
            with lock:
                scripts[self.path[len("/_script/"):]].extend(json.loads(body))
            self.reply(204)
            return
        if self.path == "/_release":
            release_one()
            self.reply(204)
            return
        if self.path == "/_reset":
            with lock:
                log.clear()
                for queue in scripts.values():
                    queue.clear()
            self.reply(204)
            return
        entry = {"method": "POST", "path": self.path, "headers": dict(self.headers.items())}
        if self.path == "/oauth/token":
            entry["raw"] = body.decode("utf-8")
            entry["form"] = dict(urllib.parse.parse_qsl(body.decode("utf-8"), keep_blank_values=True))
            kind = "token"
        elif self.path == "/api/v3/uploads":
            entry["multipart"] = parse_multipart(self.headers["Content-Type"], body)
            kind = "upload"
        else:
            with lock:
                log.append(entry)
                self.entries.append(entry)
            self.reply(404)
            return
        with lock:
            log.append(entry)
            self.entries.append(entry)
        self.scripted(kind)


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # Clients that cancel mid-request (the tests do) are expected; nothing to report.
        pass


def main():
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
