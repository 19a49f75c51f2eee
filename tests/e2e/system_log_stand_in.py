#!/usr/bin/env python3
"""A stand-in for the machine's log, on a datagram socket at PATH.

journal: each datagram, in the journal's native protocol, becomes one JSON
object of its fields on a line of OUT. syslog: each datagram becomes one JSON
string. stuck: the socket is bound and its queue filled, and nothing is read,
as a log that has stopped taking records. The first line of OUT, "ready",
says the socket is there."""
import json
import signal
import socket
import struct
import sys


def fields_of(data):
    fields = {}
    while data:
        line, sep, rest = data.partition(b"\n")
        if b"=" in line:
            name, _, value = line.partition(b"=")
            data = rest
        else:  # NAME, then the value's length in 8 bytes and the value
            name = line
            (length,) = struct.unpack("<Q", rest[:8])
            value = rest[8 : 8 + length]
            data = rest[8 + length + 1 :]
        fields[name.decode()] = value.decode(errors="replace")
    return fields


def main():
    mode, path, out = sys.argv[1:4]
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    sock.bind(path)
    if mode == "stuck":
        writer = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        writer.setblocking(False)
        try:
            while True:
                writer.sendto(b"MESSAGE=filler\n", path)
        except BlockingIOError:
            pass
    with open(out, "w", buffering=1) as log:
        log.write("ready\n")
        if mode == "stuck":
            while True:
                signal.pause()
        while True:
            data = sock.recv(1 << 20)
            record = fields_of(data) if mode == "journal" else data.decode(errors="replace")
            log.write(json.dumps(record) + "\n")


main()
