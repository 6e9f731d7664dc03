#!/usr/bin/python3
"""A local FTP server (pyftpdlib, Unix-style listings, UTF-8) for the demo and the benchmark.

Serves ROOT to one account on a loopback address and a free port, and writes the port to the
ready file once it listens. With --samples, first fills ROOT with the demo's meet documents.
With --legacy it answers as the older Windows servers do: FEAT refused (502), names in GBK,
MS-DOS-style "<DIR>" listings.
"""
import argparse
import os
import struct
import sys
import zlib

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

from ftplegacy import GbkHandler, MsDosGbkFS

DEMO_USER = "docs"
DEMO_PASSWORD = "Meet-Docs-2026"


def png(width, height):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(
            bytes((30 + x * 200 // width, 90 + y * 120 // height, 160)) for x in range(width))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pdf(lines):
    text = "BT /F1 20 Tf 72 760 Td 28 TL " + " ".join("(%s) '" % l for l in lines) + " ET"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = "%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += "%d 0 obj\n%s\nendobj\n" % (i, body)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += "".join("%010d 00000 n \n" % o for o in offsets)
    out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out.encode("latin-1")


def samples(root):
    def put(path, data):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf8"))
    put("运动会通知/参赛须知.txt",
        "江城市中学生田径运动会参赛须知\n\n一、各单位于报名截止日前完成网上报名。\n"
        "二、每名运动员限报两个个人项目。\n三、检录时请携带身份证件。\n")
    put("运动会通知/竞赛规程/竞赛规程.pdf",
        pdf(["Jiangcheng Secondary School Athletics Meet", "Competition rules",
             "1. Each athlete enters at most two individual events.",
             "2. Relay teams name four runners and two reserves."]))
    put("运动会通知/竞赛规程/日程安排.html",
        "<html><head><meta charset='utf-8'><title>日程安排</title></head><body>"
        "<h2>比赛日程</h2><table border='1' cellpadding='4'>"
        "<tr><th>日期</th><th>上午</th><th>下午</th></tr>"
        "<tr><td>第一天</td><td>100米预赛、跳远</td><td>400米、铅球</td></tr>"
        "<tr><td>第二天</td><td>100米决赛、跳高</td><td>4×100米接力</td></tr>"
        "</table><script>alert('never runs')</script></body></html>")
    put("运动会通知/会徽.png", png(320, 200))
    put("报名表格/报名表.doc", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\x00" * 504)
    put("报名表格/填表说明.txt", "报名表请用正楷填写，出生日期写作 yyyy-mm-dd。\n")


class LegacyHandler(GbkHandler):
    abstracted_fs = MsDosGbkFS

    def ftp_FEAT(self, line):
        self.respond("502 Command not implemented.")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--root", required=True)
    p.add_argument("--ready", required=True)
    p.add_argument("--user", default=DEMO_USER)
    p.add_argument("--password", default=DEMO_PASSWORD)
    p.add_argument("--samples", action="store_true")
    p.add_argument("--legacy", action="store_true",
                   help="FEAT refused, names in GBK, MS-DOS-style listings")
    p.add_argument("--passive-ports", metavar="LOW-HIGH",
                   help="listen for data connections on these ports only (reused at once)")
    a = p.parse_args()
    if not a.host.startswith("127."):
        sys.exit("loopback addresses only")
    os.makedirs(a.root, exist_ok=True)
    if a.samples and not os.listdir(a.root):
        samples(a.root)
    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    base = LegacyHandler if a.legacy else FTPHandler
    handler = type("Handler", (base,), {"authorizer": authorizer})
    if a.passive_ports:
        low, high = (int(x) for x in a.passive_ports.split("-"))
        handler.passive_ports = range(low, high + 1)
    server = FTPServer((a.host, 0), handler)
    tmp = a.ready + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % server.address[1])
    os.rename(tmp, a.ready)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
