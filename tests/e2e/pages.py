# A local web server for the end-to-end run: a few fixed pages on 127.0.0.1, each response
# written in one piece, and a log of the paths asked for.
import http.server
import threading

# Each page has a title and a background colour that a screenshot can recognise.
PAGES = {
    "/first.html": ("Quillmoor E2E 一頁目", (255, 136, 0)),
    "/second.html": ("Quillmoor E2E 二頁目", (0, 120, 255)),
}


def page_body(title, colour):
    r, g, b = colour
    return (f"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{title}</title>"
            f"<style>html,body{{margin:0;height:100%;overflow:hidden;background:rgb({r},{g},{b})}}</style>"
            f"</head><body><h1>{title}</h1></body></html>").encode("utf-8")


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.server.requests.append(self.path)
        page = PAGES.get(self.path)
        if page is None:
            status, body = "404 Not Found", b"<html><body>not here</body></html>"
        else:
            status, body = "200 OK", page_body(*page)
        head = (f"HTTP/1.1 {status}\r\nContent-Type: text/html; charset=utf-8\r\n"
                f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode("ascii")
        self.wfile.write(head + body)
        self.close_connection = True

    def log_message(self, *args):
        pass


class PageServer:
    def __init__(self):
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self._server.requests = []
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def port(self):
        return self._server.server_address[1]

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def count(self, path):
        return self._server.requests.count(path)

    def stop(self):
        self._server.shutdown()
        self._server.server_close()
