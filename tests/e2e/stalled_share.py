#!/usr/bin/env python3
"""tests/e2e/stalled_share.py MOUNTPOINT FILE LOG: a file system with one regular file, video.avi
(the bytes of FILE), that answers every request at once except reads of the file: those it holds
and never answers, as a network share does that stopped answering in the middle of a transfer.
Each held read is written to LOG ("held read OFFSET SIZE"). A reader interrupted by a signal (a
process ending) gets EINTR. It ends, and the file system with it, on SIGTERM.

It speaks the kernel's FUSE protocol on /dev/fuse itself (no libfuse), so it needs root and a
kernel with FUSE; it mounts MOUNTPOINT with mount(2) and prints "ready" once it serves.
"""
import ctypes
import errno
import os
import signal
import stat
import struct
import sys

LOOKUP, FORGET, GETATTR, OPEN, READ, STATFS, RELEASE, FLUSH, INIT = 1, 2, 3, 14, 15, 17, 18, 25, 26
GETXATTR, LISTXATTR, OPENDIR, READDIR, RELEASEDIR, ACCESS = 22, 23, 27, 28, 29, 34
INTERRUPT, DESTROY, BATCH_FORGET = 36, 38, 42
NO_REPLY = {FORGET, BATCH_FORGET, INTERRUPT, DESTROY}
IN_HEADER = struct.Struct("<IIQQIIII")
OUT_HEADER = struct.Struct("<IiQ")
ROOT, FILE_NODE = 1, 2
NAME = b"video.avi"


def main():
    mountpoint, source, log_path = sys.argv[1:4]
    with open(source, "rb") as f:
        data = f.read()
    log = open(log_path, "a", buffering=1)
    fd = os.open("/dev/fuse", os.O_RDWR)
    libc = ctypes.CDLL(None, use_errno=True)
    options = f"fd={fd},rootmode=40000,user_id=0,group_id=0,allow_other".encode()
    ms_nosuid, ms_nodev = 2, 4
    if libc.mount(b"stalled", mountpoint.encode(), b"fuse.stalled", ms_nosuid | ms_nodev, options) != 0:
        sys.exit(f"stalled_share: mount: {os.strerror(ctypes.get_errno())}")
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))

    def reply(unique, payload=b"", error=0):
        os.write(fd, OUT_HEADER.pack(OUT_HEADER.size + len(payload), -error, unique) + payload)

    def attr(node):
        if node == ROOT:
            mode, size, nlink = stat.S_IFDIR | 0o755, 0, 2
        else:
            mode, size, nlink = stat.S_IFREG | 0o644, len(data), 1
        return struct.pack("<QQQQQQIIIIIIIIII", node, size, (size + 511) // 512, 0, 0, 0, 0, 0, 0,
                           mode, nlink, 0, 0, 0, 4096, 0)

    held = set()
    print("ready", flush=True)
    while True:
        try:
            request = os.read(fd, 1 << 20)
        except OSError as error:
            if error.errno in (errno.EINTR, errno.EAGAIN, errno.ENOENT):
                continue
            return  # unmounted
        length, opcode, unique, node, _uid, _gid, _pid, _ = IN_HEADER.unpack_from(request)
        body = request[IN_HEADER.size:length]
        if opcode in NO_REPLY:
            if opcode == INTERRUPT:
                (interrupted,) = struct.unpack_from("<Q", body)
                if interrupted in held:
                    held.discard(interrupted)
                    reply(interrupted, error=errno.EINTR)
            continue
        if opcode == INIT:
            _major, _minor, readahead, _flags = struct.unpack_from("<IIII", body)
            reply(unique, struct.pack("<IIIIHHIIHHI", 7, 26, readahead, 0, 16, 12, 1 << 17, 1, 0, 0, 0)
                  + bytes(28))
        elif opcode == LOOKUP:
            if node == ROOT and body.rstrip(b"\0") == NAME:
                reply(unique, struct.pack("<QQQQII", FILE_NODE, 0, 1, 1, 0, 0) + attr(FILE_NODE))
            else:
                reply(unique, error=errno.ENOENT)
        elif opcode == GETATTR:
            reply(unique, struct.pack("<QII", 1, 0, 0) + attr(node))
        elif opcode in (OPEN, OPENDIR):
            # Direct: every read of the file comes here, none is served from the page cache.
            reply(unique, struct.pack("<QII", 0, 1 if opcode == OPEN else 0, 0))
        elif opcode == READ:
            offset, size = struct.unpack_from("<QQI", body)[1:3]
            held.add(unique)
            log.write(f"held read {offset} {size}\n")
        elif opcode == READDIR:
            reply(unique)
        elif opcode == STATFS:
            reply(unique, struct.pack("<QQQQQIIII", 0, 0, 0, 0, 0, 4096, 255, 4096, 0) + bytes(24))
        elif opcode in (RELEASE, RELEASEDIR, FLUSH, ACCESS):
            reply(unique)
        else:
            reply(unique, error=errno.ENOSYS)


if __name__ == "__main__":
    main()
