"""The page's folder served over HTTP on 127.0.0.1, as a user's server would.

Files can be left out (404) or replaced by other bytes, so that a test serves
the folder with a picture missing or broken without copying it.
"""

import http.server
import os
import threading

_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".bmp": "image/bmp",
    ".css": "text/css",
    ".ico": "image/x-icon",
}


class PageServer:
    """Serves `folder` on 127.0.0.1 at a port of the system's choosing, until stop()."""

    def __init__(self, folder, missing=(), replaced=None):
        self.folder = os.path.abspath(folder)
        self.missing = set(missing)
        self.replaced = dict(replaced or {})
        self.requests = []  # the paths asked for, in order
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server._answer(self)

            def log_message(self, *args):
                pass

        self._http = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._http.daemon_threads = True
        self._thread = threading.Thread(target=self._http.serve_forever, daemon=True)
        self._thread.start()

    @property
    def address(self):
        return "http://127.0.0.1:%d/" % self._http.server_address[1]

    def url(self, name):
        return self.address + name

    def stop(self):
        self._http.shutdown()
        self._http.server_close()
        self._thread.join(timeout=10)

    def _answer(self, request):
        name = request.path.split("?", 1)[0].lstrip("/")
        self.requests.append(name)
        body = None
        if name in self.replaced:
            body = self.replaced[name]
        elif name not in self.missing and "/" not in name and name not in ("", ".", ".."):
            path = os.path.join(self.folder, name)
            if os.path.isfile(path):
                with open(path, "rb") as served:
                    body = served.read()
        if body is None:
            request.send_error(404)
            return
        request.send_response(200)
        request.send_header("Content-Type", _TYPES.get(os.path.splitext(name)[1],
                                                       "application/octet-stream"))
        request.send_header("Content-Length", str(len(body)))
        # Each test's server is a new origin, but a page reloaded must fetch anew.
        request.send_header("Cache-Control", "no-store")
        request.end_headers()
        try:
            request.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass
