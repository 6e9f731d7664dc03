#!/usr/bin/python3
"""FTP servers for the documents module's tests, all in one process on one loopback address.

Each listener serves a folder of ROOT and writes "NAME PORT" to the ready file once it
listens:  unix (Unix-style listings, UTF-8), msdos ("<DIR>" listings), gbk (names in GBK, no
UTF8 in FEAT), nofeat500 and nofeat502 (GBK, "<DIR>" listings, FEAT refused with that code),
total (a "total N" line first), dots ("." and ".." listed), reversed (LIST in the reverse
order of NLST), hostile (listings that add names leaving their folder), limits (a big tree),
brief (closes idle connections after one second), hangup (hangs up after every CWD but the
one to "/"), cutoff (hangs up when asked for a file), cutmid (hangs up in the middle of an
upload, once CUT bytes have come, and after half of a download), cutmidkeep (the same, and
refuses to delete an upload's temporary "*.kvlpart" file), norename (refuses RNFR), echo (a refused log-in's reply echoes the
password, as the server capitalises it), reconnect and reconnectgbk (GBK names on each
connection until it sends OPTS UTF8 ON, hanging up after every finished listing or download;
reconnect announces UTF8 in FEAT, reconnectgbk does not; reconnectlate announces it and hangs
up only as the next command arrives, without a reply), rawutf8 (names in UTF-8 although FEAT
does not announce UTF8, as servers that pass the disk's names through do), slow (every LIST held SLOW seconds, without
holding the other servers). With --events, every log-in and QUIT is written to that file as
"NAME login" or "NAME quit".
"""
import argparse
import asynchat
import logging
import os
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from ftplegacy import GbkFS, GbkHandler, MsDosFS, MsDosGbkFS  # noqa: E402


class TotalFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        yield ("total %d\r\n" % (len(listing) * 4)).encode("utf8")
        yield from super().format_list(basedir, listing, ignore_err)


class DotsFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        for dot in (".", ".."):
            line = next(super().format_list(basedir, [""], ignore_err)).decode("utf8")
            yield (line.rstrip("\r\n") + dot + "\r\n").encode("utf8")
        yield from super().format_list(basedir, listing, ignore_err)


class ReversedFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        return super().format_list(basedir, list(reversed(listing)), ignore_err)


HOSTILE = ["..", "a/b", "..\\x", "bad\x01name", "."]


class HostileFS(AbstractedFS):
    def listdir(self, path):
        return sorted(super().listdir(path) + HOSTILE)

    def lstat(self, path):
        if os.path.basename(path) in HOSTILE or "a/b" in path:
            return os.lstat(self.root)
        return super().lstat(path)

    def format_list(self, basedir, listing, ignore_err=True):
        for name in listing:
            if name in HOSTILE:
                yield ("-rw-r--r--   1 owner group  5 Jan 01 10:00 %s\r\n" % name).encode("utf8")
            else:
                yield from super().format_list(basedir, [name], ignore_err)


def no_feat(code):
    class NoFeatHandler(GbkHandler):
        abstracted_fs = MsDosGbkFS

        def ftp_FEAT(self, line):
            self.respond("%d Command not understood." % code)
    return NoFeatHandler


SLOW = 0.6


class SlowHandler(FTPHandler):
    def ftp_LIST(self, path):
        self.call_later(SLOW, FTPHandler.ftp_LIST, self, path)
        return path


class HangUpHandler(FTPHandler):
    def ftp_CWD(self, path):
        entered = super().ftp_CWD(path)
        if path != self.fs.root:
            self.close_when_done()
        return entered


class EchoHandler(FTPHandler):
    auth_failed_timeout = 0.05

    def handle_auth_failed(self, msg, password):
        super().handle_auth_failed("Password %s is wrong" % password, password)


class SwitchingFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        for line in super().format_list(basedir, listing, ignore_err):
            yield line if self.cmd_channel.utf8_on else line.decode("utf8").encode("gbk", "replace")


def reconnecting(announce_utf8, late=False):
    class SwitchingHandler(FTPHandler):
        abstracted_fs = SwitchingFS
        utf8_on = False
        hang_up_next = False

        def charset(self):
            return "utf8" if self.utf8_on else "gbk"

        def decode(self, data):
            return data.decode(self.charset(), self.unicode_errors)

        def push(self, s):
            asynchat.async_chat.push(self, s.encode(self.charset(), "replace"))

        def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
            if cmd == "NLST" and isinstance(data, bytes) and not self.utf8_on:
                data = data.decode("utf8").encode("gbk", "replace")
            return super().push_dtp_data(data, isproducer, file, cmd)

        def ftp_FEAT(self, line):
            if announce_utf8:
                return super().ftp_FEAT(line)
            self.push("211-Features supported:\r\n EPSV\r\n SIZE\r\n")
            self.respond("211 End FEAT.")

        def ftp_OPTS(self, line):
            if line.strip().upper() != "UTF8 ON":
                return super().ftp_OPTS(line)
            self.utf8_on = True
            self.respond("200 UTF8 mode on.")

        def pre_process_command(self, line, cmd, arg):
            if self.hang_up_next:
                return self.close()
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, *args, **kwargs):
            if not resp.startswith("226"):
                return super().respond(resp, *args, **kwargs)
            if late:
                super().respond(resp, *args, **kwargs)
                self.hang_up_next = True
                return
            # The reply and the hang-up in one segment: the client finds the connection gone
            # before it sends its next command, as after a hang-up some time ago.
            self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
            super().respond(resp, *args, **kwargs)
            self.socket.shutdown(socket.SHUT_WR)
            self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 0)
            self.close_when_done()
    return SwitchingHandler


class RawUtf8Handler(FTPHandler):
    def ftp_FEAT(self, line):
        self.push("211-Features supported:\r\n EPSV\r\n SIZE\r\n")
        self.respond("211 End FEAT.")


class CutOffHandler(FTPHandler):
    def ftp_RETR(self, file):
        self.close()


CUT = 64 * 1024


class CutFile:
    """A file being stored that hangs up its connection once CUT bytes have come."""

    def __init__(self, f, channel):
        self._f = f
        self._channel = channel
        self._written = 0

    def write(self, data):
        n = self._f.write(data)
        self._written += len(data)
        if self._written >= CUT and self._channel.connected:
            self._channel.call_later(0, self._channel.close)
        return n

    def __getattr__(self, name):
        return getattr(self._f, name)


class CutMidFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        return CutFile(f, self.cmd_channel) if "w" in mode or "a" in mode else f


def cutting_mid(keep_parts):
    class CutMidHandler(FTPHandler):
        abstracted_fs = CutMidFS
        retr_cut = False

        def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
            if cmd != "RETR":
                return super().push_dtp_data(data, isproducer, file, cmd)
            # Half the file, then a hang-up instead of the transfer's end.
            head = file.read(max(1, os.fstat(file.fileno()).st_size // 2))
            file.close()
            self.retr_cut = True
            return super().push_dtp_data(head, False, None, cmd)

        def respond(self, resp, *args, **kwargs):
            if self.retr_cut and resp.startswith("226"):
                return self.close()
            return super().respond(resp, *args, **kwargs)

        def ftp_DELE(self, path):
            if keep_parts and path.endswith(".kvlpart"):
                return self.respond("550 Permission denied.")
            return super().ftp_DELE(path)
    return CutMidHandler


class NoRenameHandler(FTPHandler):
    def ftp_RNFR(self, path):
        self.respond("502 Command not implemented.")


def handler(name, base, fs, user, password, root, timeout, events):
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")

    def record(event):
        if events:
            with open(events, "a") as f:
                f.write("%s %s\n" % (name, event))

    def on_login(self, username):
        record("login")

    def ftp_QUIT(self, line):
        record("quit")
        return base.ftp_QUIT(self, line)

    return type("Handler", (base,), {"authorizer": authorizer, "abstracted_fs": fs,
                                     "timeout": timeout, "banner": "kvl test server",
                                     "on_login": on_login, "ftp_QUIT": ftp_QUIT})


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--ready", required=True)
    p.add_argument("--user", default="docs")
    p.add_argument("--password", required=True)
    p.add_argument("--events")
    a = p.parse_args()
    if not a.host.startswith("127."):
        sys.exit("loopback addresses only")
    kinds = {
        "unix": (FTPHandler, AbstractedFS, 300),
        "msdos": (FTPHandler, MsDosFS, 300),
        "gbk": (GbkHandler, GbkFS, 300),
        "nofeat500": (no_feat(500), MsDosGbkFS, 300),
        "nofeat502": (no_feat(502), MsDosGbkFS, 300),
        "total": (FTPHandler, TotalFS, 300),
        "dots": (FTPHandler, DotsFS, 300),
        "reversed": (FTPHandler, ReversedFS, 300),
        "slow": (SlowHandler, AbstractedFS, 300),
        "hostile": (FTPHandler, HostileFS, 300),
        "limits": (FTPHandler, AbstractedFS, 300),
        "brief": (FTPHandler, AbstractedFS, 1),
        "hangup": (HangUpHandler, AbstractedFS, 300),
        "cutoff": (CutOffHandler, AbstractedFS, 300),
        "cutmid": (cutting_mid(False), CutMidFS, 300),
        "cutmidkeep": (cutting_mid(True), CutMidFS, 300),
        "norename": (NoRenameHandler, AbstractedFS, 300),
        "echo": (EchoHandler, AbstractedFS, 300),
        "reconnect": (reconnecting(True), SwitchingFS, 300),
        "reconnectgbk": (reconnecting(False), SwitchingFS, 300),
        "reconnectlate": (reconnecting(True, late=True), SwitchingFS, 300),
        "rawutf8": (RawUtf8Handler, AbstractedFS, 300),
    }
    logging.basicConfig(level=logging.WARNING)
    logging.getLogger("pyftpdlib").setLevel(logging.WARNING)
    ioloop = IOLoop.instance()
    lines = []
    on_unix_root = ("brief", "hangup", "cutoff", "echo")
    for name, (base, fs, timeout) in kinds.items():
        root = os.path.join(a.root, "unix" if name in on_unix_root else name)
        os.makedirs(root, exist_ok=True)
        h = handler(name, base, fs, a.user, a.password, root, timeout, a.events)
        server = FTPServer((a.host, 0), h, ioloop=ioloop)
        lines.append("%s %d\n" % (name, server.address[1]))
    tmp = a.ready + ".tmp"
    with open(tmp, "w") as f:
        f.writelines(lines)
    os.rename(tmp, a.ready)
    ioloop.loop()


if __name__ == "__main__":
    main()
