"""How older Windows FTP servers answer, for the demo's server and the documents tests.

MS-DOS-style "<DIR>" listings, and names in GBK on the control and the data connections.
"""
import asynchat
import os
import time

from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler


class MsDosFS(AbstractedFS):
    """MS-DOS-style listings ("<DIR>" for folders), names in UTF-8."""

    def format_list(self, basedir, listing, ignore_err=True):
        for name in listing:
            path = os.path.join(basedir, name)
            try:
                st = self.lstat(path)
            except OSError:
                if ignore_err:
                    continue
                raise
            stamp = time.strftime("%m-%d-%y  %I:%M%p", time.localtime(st.st_mtime))
            if self.isdir(path):
                line = "%s       <DIR>          %s\r\n" % (stamp, name)
            else:
                line = "%s %20d %s\r\n" % (stamp, st.st_size, name)
            yield line.encode("utf8", self.cmd_channel.unicode_errors)


class GbkFS(AbstractedFS):
    """Unix-style listings, names in GBK."""

    def format_list(self, basedir, listing, ignore_err=True):
        for line in super().format_list(basedir, listing, ignore_err):
            yield line.decode("utf8").encode("gbk", "replace")


class MsDosGbkFS(MsDosFS):
    """MS-DOS-style listings, names in GBK."""

    def format_list(self, basedir, listing, ignore_err=True):
        for line in super().format_list(basedir, listing, ignore_err):
            yield line.decode("utf8").encode("gbk", "replace")


class GbkHandler(FTPHandler):
    """Commands, replies and NLST names in GBK; FEAT does not announce UTF8."""

    abstracted_fs = GbkFS

    def decode(self, data):
        return data.decode("gbk", self.unicode_errors)

    def push(self, s):
        asynchat.async_chat.push(self, s.encode("gbk", "replace"))

    def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
        if cmd == "NLST" and isinstance(data, bytes):
            data = data.decode("utf8").encode("gbk", "replace")
        return super().push_dtp_data(data, isproducer, file, cmd)

    def ftp_FEAT(self, line):
        self.push("211-Features supported:\r\n EPSV\r\n SIZE\r\n")
        self.respond("211 End FEAT.")
