# A local web server for the end-to-end run: a few fixed pages on 127.0.0.1, each response
# written in one piece, and a log of the paths asked for.
import base64
import http.client
import http.server
import os
import ssl
import subprocess
import threading
import time

# Each page has a title and a background colour that a screenshot can recognise.
PAGES = {
    "/first.html": ("Quillmoor E2E 一頁目", (255, 136, 0)),
    "/second.html": ("Quillmoor E2E 二頁目", (0, 120, 255)),
    "/secure.html": ("Quillmoor E2E 暗号化", (0, 160, 80)),
    # An address that is the start of /first.html: Enter on it, as typed, opens this page.
    "/first": ("Quillmoor E2E 接頭辞", (200, 0, 160)),
    "/untitled.html": ("", (120, 60, 0)),
    "/popups.html": ("Quillmoor E2E 窓", (90, 90, 200)),
    "/opened.html": ("Quillmoor E2E 新窓", (0, 200, 200)),
    # A link, over the whole page, to a scheme only a program of the desktop handles.
    "/scheme.html": ("Quillmoor E2E 外部", (160, 160, 0)),
    # A click anywhere asks for a new window at a data: address.
    "/dataopen.html": ("Quillmoor E2E データ窓", (160, 0, 60)),
    # Where a local page reports what its script could read (in the query).
    "/report.html": ("Quillmoor E2E 報告", (60, 160, 160)),
    # Reports each press of a mouse button on it to the server.
    "/clicks.html": ("Quillmoor E2E 押下", (230, 230, 60)),
    # A click asks for full screen, as a video's button does.
    "/video.html": ("Quillmoor E2E 動画", (40, 40, 40)),
    # Pages that retitle themselves every 100 ms; the first one's title lookups are answered
    # slowly, the second one's refused; the third leads to the second.
    "/retitling.html": ("Quillmoor E2E 改題", (160, 160, 0)),
    "/refused.html": ("Quillmoor E2E 拒否", (160, 0, 0)),
    "/to-refused.html": ("Quillmoor E2E 転送", (0, 80, 80)),
}

RETITLING = ("<script>let n = 0; setInterval(() => { document.title = 'E2E ' + (++n); }, 100);"
             "</script>")
# The program's own title lookups (told apart by their User-Agent) of these pages.
SLOW_LOOKUPS = {"/retitling.html": 1.5}
REFUSED_LOOKUPS = {"/refused.html"}

# Scripts some pages carry besides their title and colour.
SCRIPTS = {
    # Fifty windows asked for on load, and the same fifty on each click.
    "/popups.html": "<script>function flood() { for (let i = 0; i < 50; ++i) "
                    "window.open('/opened.html'); }\nflood();\n"
                    "document.addEventListener('click', flood);</script>",
    "/clicks.html": "<script>document.addEventListener('mousedown', () => "
                    "fetch('/clicked', {cache: 'no-store'}));</script>",
    "/video.html": "<script>document.addEventListener('click', () => "
                   "document.documentElement.requestFullscreen());</script>",
    "/retitling.html": RETITLING,
    "/refused.html": RETITLING,
    "/to-refused.html": "<script>location.href = '/refused.html';</script>",
}


# What some pages hold besides their heading.
BODIES = {
    "/scheme.html": "<a href=\"x-qm-test:e2e-hello\" style=\"position:absolute;inset:0\">"
                    "other program</a>",
    "/dataopen.html": "<div style=\"position:absolute;inset:0\" onclick=\"window.open("
                      "'data:text/html,opened'); fetch('/clicked')\"></div>",
}


def page_body(title, colour, script="", body=""):
    r, g, b = colour
    return (f"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{title}</title>"
            f"<style>html,body{{margin:0;height:100%;overflow:hidden;background:rgb({r},{g},{b})}}</style>"
            f"{script}</head><body><h1>{title}</h1>{body}</body></html>").encode("utf-8")


# A page saved from the web and opened from disk: its script tries to read a file beside it
# and another in the system, waits for its own image, then carries what it found to a server.
def local_page(report_url):
    return ("""<!DOCTYPE html><html><head><meta charset="utf-8"><title>invoice</title></head>
<body><img id="own" src="own.png"><script>
const found = {};
function note(name, value) {
  found[name] = String(value).trim();
  if (Object.keys(found).length == 4)
    location.href = '%s?' + new URLSearchParams(found);
}
const own = document.getElementById('own');
own.onload = () => note('image', own.naturalWidth + 'x' + own.naturalHeight);
own.onerror = () => note('image', 'blocked');
const secret = location.href.replace(/[^/]*$/, 'secret.txt');
fetch(secret).then(r => r.text()).then(t => note('fetch', t), () => note('fetch', 'blocked'));
fetch('file:///etc/hostname').then(r => r.text())
  .then(t => note('system', t ? 'read' : 'empty'), () => note('system', 'blocked'));
const xhr = new XMLHttpRequest();
xhr.open('GET', secret);
xhr.onload = () => note('xhr', xhr.responseText);
xhr.onerror = () => note('xhr', 'blocked');
xhr.send();
</script></body></html>""" % report_url).encode("utf-8")


# A page opened from disk that shows pictures and carries to a server what its script could
# read of each: "blocked" when the picture did not load, else its size and, drawn into a canvas,
# its first pixel ("tainted" when the canvas refused to give it).
def local_pictures_page(report_url, pictures):
    names = ", ".join(f"'{p}'" for p in pictures)
    return ("""<!DOCTYPE html><html><head><meta charset="utf-8"><title>pictures</title></head>
<body><script>
const found = {};
const pictures = [%s];
function note(name, value) {
  found[name] = value;
  if (Object.keys(found).length == pictures.length)
    location.href = '%s?' + new URLSearchParams(found);
}
function pixel(image) {
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  try { return context.getImageData(0, 0, 1, 1).data.slice(0, 3).join(','); }
  catch (e) { return 'tainted'; }
}
for (const name of pictures) {
  const image = new Image();
  image.onload = () => note(name, image.naturalWidth + 'x' + image.naturalHeight + ' ' + pixel(image));
  image.onerror = () => note(name, 'blocked');
  document.body.appendChild(image);
  image.src = name;
}
</script></body></html>""" % (names, report_url)).encode("utf-8")


# A page opened from disk whose whole area is a button: a click opens a blank window, points it
# at another local file, reads that file's text from the window and carries it to a server.
def local_window_reader(report_url, other):
    return ("""<!DOCTYPE html><html><head><meta charset="utf-8"><title>reader</title><style>
html, body { margin: 0; height: 100%%; } button { position: absolute; inset: 0; width: 100%%; }
</style></head><body><button id="read">read</button><script>
document.getElementById('read').onclick = () => {
  const w = window.open('about:blank');
  if (!w) { location.href = '%s?read=no+window'; return; }
  try { w.location = '%s'; } catch (e) {}
  let tries = 0;
  const poll = setInterval(() => {
    let text = '';
    try { text = w.document.body ? w.document.body.innerText : ''; } catch (e) { text = 'refused'; }
    if (text.includes('PRIVATE') || text == 'refused' || ++tries == 50) {
      clearInterval(poll);
      location.href = '%s?' + new URLSearchParams({read: text || 'nothing'});
    }
  }, 100);
};
</script></body></html>""" % (report_url, other, report_url)).encode("utf-8")


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.server.requests.append(self.path)
        page = PAGES.get(self.path.split("?", 1)[0])
        lookup = "Indy Library" in self.headers.get("User-Agent", "")
        if lookup:
            self.server.lookups.append(self.path)
            time.sleep(SLOW_LOOKUPS.get(self.path, 0))
        page = PAGES.get(self.path)
        if page is None:
            status, body = "404 Not Found", b"<html><body>not here</body></html>"
        elif lookup and self.path in REFUSED_LOOKUPS:
            status, body = "403 Forbidden", b"<html><body>forbidden</body></html>"
        else:
            path = self.path.split("?", 1)[0]
            status, body = "200 OK", page_body(*page, SCRIPTS.get(path, ""), BODIES.get(path, ""))
        head = (f"HTTP/1.1 {status}\r\nContent-Type: text/html; charset=utf-8\r\n"
                f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode("ascii")
        self.wfile.write(head + body)
        self.close_connection = True

    def log_message(self, *args):
        pass


class _ProxyHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        proxy = self.server.owner
        given = self.headers.get("Proxy-Authorization", "")
        lookup = "Indy Library" in self.headers.get("User-Agent", "")
        path = "/" + self.path.split("://", 1)[-1].split("/", 1)[-1]
        if given != proxy.expected:
            proxy.log.append(("lookup" if lookup else "view", path, 407))
            body = b"<html><head><title>login</title></head></html>"
            self.wfile.write((f"HTTP/1.1 407 Proxy Authentication Required\r\n"
                              f"Proxy-Authenticate: Basic realm=\"e2e\"\r\n"
                              f"Content-Type: text/html\r\nContent-Length: {len(body)}\r\n"
                              f"Connection: close\r\n\r\n").encode("ascii") + body)
            self.close_connection = True
            return
        # Every host is the page server; the credentials stay here, as a proxy keeps them.
        headers = {name: value for name, value in self.headers.items()
                   if name.lower() not in ("proxy-authorization", "proxy-connection",
                                           "connection")}
        origin = http.client.HTTPConnection("127.0.0.1", proxy.origin_port, timeout=30)
        origin.request("GET", path, headers=headers)
        response = origin.getresponse()
        body = response.read()
        origin.close()
        proxy.log.append(("lookup" if lookup else "view", path, response.status))
        head = f"HTTP/1.1 {response.status} {response.reason}\r\n"
        for name, value in response.getheaders():
            if name.lower() not in ("connection", "content-length", "transfer-encoding"):
                head += f"{name}: {value}\r\n"
        head += f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n"
        self.wfile.write(head.encode("latin-1") + body)
        self.close_connection = True

    def log_message(self, *args):
        pass


class LoginProxy:
    """An HTTP proxy on 127.0.0.1 that answers 407 to any request without the Basic credentials
    it was given, and passes the others on to the page server, whatever host they name. Its
    log: (who asked: "view" or "lookup", path, status answered)."""

    def __init__(self, origin, user, password):
        self.origin_port = origin.port
        self.expected = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
        self.log = []
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _ProxyHandler)
        self._server.owner = self
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def port(self):
        return self._server.server_address[1]

    def stop(self):
        self._server.shutdown()
        self._server.server_close()


def make_test_ca(folder):
    """A throwaway CA and a certificate for 127.0.0.1 signed by it; returns (ca, cert, key)."""
    ca_key, ca, key, csr, cert = (os.path.join(folder, n) for n in
                                  ("ca.key", "ca.crt", "server.key", "server.csr", "server.crt"))
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    steps = [
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out",
         ca, "-days", "1", "-subj", "/CN=Quillmoor E2E test CA",
         "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"],
        ["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
         "-subj", "/CN=127.0.0.1"],
        ["openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
         "-out", cert, "-days", "1", "-extfile", ext],
    ]
    for step in steps:
        subprocess.run(step, check=True, capture_output=True)
    return ca, cert, key


class PageServer:
    def __init__(self, tls=None):
        """tls: (certificate, key) files to serve https instead of http."""
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self.scheme = "http"
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)
            self._server.socket = context.wrap_socket(self._server.socket, server_side=True)
            self.scheme = "https"
        self._server.requests = []
        self._server.lookups = []
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def port(self):
        return self._server.server_address[1]

    def url(self, path):
        return f"{self.scheme}://127.0.0.1:{self.port}{path}"

    def count(self, path):
        return self._server.requests.count(path)

    def requests(self):
        return list(self._server.requests)
    def lookups(self, path):
        """The program's own title lookups of the path so far."""
        return self._server.lookups.count(path)

    def stop(self):
        self._server.shutdown()
        self._server.server_close()
