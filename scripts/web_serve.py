#!/usr/bin/env python3
"""Serves the web build on localhost with the headers the page needs:

- cross-origin isolation (COOP and COEP), so that the page has shared memory and the game its
  worker threads where the browser allows them;
- the right types for WebAssembly and the manifest;
- gzip for browsers that take it (the sizes players download);
- no caching by the browser itself: the service worker keeps the offline copy.

    scripts/web_serve.py build/web [PORT]     (scripts/web.sh serve runs this)

Standard library only. PORT 0 picks a free port; the first line printed tells the address.
"""
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}
COMPRESSED = {".wasm", ".js", ".html", ".data", ".webmanifest", ".json", ".svg"}


class Handler(http.server.SimpleHTTPRequestHandler):
    zipped = {}  # (path, mtime) -> gzip bytes
    lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def log_message(self, fmt, *args):
        if os.environ.get("SC_SERVE_LOG"):
            super().log_message(fmt, *args)

    def do_GET(self):
        path = self.translate_path(self.path)
        ext = os.path.splitext(path)[1]
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
            ext = ".html"
        if ext in COMPRESSED and "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path):
            mtime = os.stat(path).st_mtime_ns
            with self.lock:
                body = self.zipped.get((path, mtime))
            if body is None:
                with open(path, "rb") as f:
                    body = gzip.compress(f.read(), 9, mtime=0)
                with self.lock:
                    self.zipped[(path, mtime)] = body
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"web_serve: {root} holds no index.html: build it with scripts/web.sh")
    handler = lambda *a, **k: Handler(*a, directory=root, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"serving {root} at http://localhost:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
