#!/usr/bin/python3
# ftpserver.py - the FTP server of the tests: pyftpdlib on 127.0.0.1 on a free port over a
# throw-away folder.
#
#   ftpserver.py --root DIR [--user NAME --password PW] [--anonymous] [--full-after BYTES]
#                [--max-line BYTES]
#
# Prints "PORT <number>" on its first line once it listens, and ends when its standard input
# closes (so a test that dies leaves no server behind). --full-after makes every stored file
# fail with "No space left on device" once that many bytes of it were written: a full disk.
# --max-line takes command lines up to that many bytes instead of pyftpdlib's 2048, refusing a
# longer one as pyftpdlib does: "500 Command too long." at once, then the rest of the line is read
# as a command of its own and answered too.
import argparse
import errno
import os
import sys
import threading
import warnings

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


class FullDiskFile:
    def __init__(self, real, limit):
        self._real = real
        self._left = limit

    def write(self, data):
        if len(data) > self._left:
            self._real.write(data[: self._left])
            self._left = 0
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        self._left -= len(data)
        return self._real.write(data)

    def __getattr__(self, name):
        return getattr(self._real, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--anonymous", action="store_true")
    parser.add_argument("--full-after", type=int, default=-1)
    parser.add_argument("--max-line", type=int, default=0)
    args = parser.parse_args()
    warnings.simplefilter("ignore")

    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.anonymous:
        authorizer.add_anonymous(args.root, perm="elradfmwMT")

    limit = args.full_after
    max_line = args.max_line

    class FS(AbstractedFS):
        def open(self, filename, mode):
            f = super().open(filename, mode)
            if limit >= 0 and ("w" in mode or "a" in mode):
                return FullDiskFile(f, limit)
            return f

    class DTP(DTPHandler):
        def handle_error(self):
            # A write that failed for want of space is told as the standard reply of a full disk.
            try:
                raise
            except OSError as err:
                inner = err.args[0] if err.args and isinstance(err.args[0], OSError) else err
                if getattr(inner, "errno", None) != errno.ENOSPC:
                    return super().handle_error()
                self._resp = ("552 No space left on device; transfer aborted.", lambda *a, **k: None)
                self.close()

    class Handler(FTPHandler):
        abstracted_fs = FS
        dtp_handler = DTP
        auth_failed_timeout = 0  # refuse a wrong password at once
        passive_ports = None

        def collect_incoming_data(self, data):
            if max_line <= 0:
                return super().collect_incoming_data(data)
            self._in_buffer.append(data)
            self._in_buffer_len += len(data)
            if self._in_buffer_len > max_line:
                self.respond_w_warning("500 Command too long.")
                self._in_buffer = []
                self._in_buffer_len = 0

    Handler.authorizer = authorizer
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)

    def watch():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
