#!/usr/bin/env python3
"""Copies a text file with CR LF line ends, as Windows' own editors expect them; lines
that end in CR LF already stay as they are.
    to_crlf.py SOURCE DESTINATION"""
import sys


def main(source, destination):
    with open(source, "rb") as text:
        data = text.read()
    data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    with open(destination, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
