#!/usr/bin/env python3
"""Checks our PLS files against Python's INI reader and writer, both ways, in the system code
page and in UTF-8. Usage: pls_interop.py TOOL WORK_FOLDER"""
import configparser
import os
import shutil
import subprocess
import sys

tool = sys.argv[1]
folder = sys.argv[2]


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(*args):
    subprocess.run(["wine", tool, *args], check=True, stdin=subprocess.DEVNULL)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def read_ini(path, encoding):
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    with open(path, encoding=encoding) as f:
        ini.read_file(f)
    return dict(ini["playlist"])


shutil.rmtree(folder, ignore_errors=True)
os.makedirs(folder)
try:
    for encoding, names in (("cp949", ["C:\\음악\\노래 하나.mp3", "D:\\가요\\둘, 셋.ogg"]),
                            ("utf-8", ["C:\\Nhạc\\Tiếng Việt.mp3", "D:\\가요\\둘.ogg"])):
        entries = [(names[0], "첫 곡", "215"), (names[1], "", "-1"), ("http://radio.example/stream", "Radio", "-1")]

        # Ours -> theirs, over an older, longer list.
        listing = os.path.join(folder, "list.txt")
        with open(listing, "w", encoding="utf-8") as f:
            f.write("".join(f"{p}\t{t}\t{n}\n" for p, t, n in entries))
        ours = os.path.join(folder, "ours.pls")
        with open(ours, "w", encoding="cp949", newline="\r\n") as f:
            f.write("[playlist]\nFile1=old\nTitle1=Old\nFile9=old9\nNumberOfEntries=9\n")
        run("write", wine_path(ours), wine_path(listing))
        expected = {}
        for i, (p, t, n) in enumerate(entries, 1):
            expected[f"File{i}"] = p
            if t:
                expected[f"Title{i}"] = t
            expected[f"Length{i}"] = n
        expected["NumberOfEntries"] = str(len(entries))
        expected["Version"] = "2"
        got = read_ini(ours, encoding)
        if got != expected:
            fail(f"our {encoding} PLS reads as {got}")

        # Theirs -> ours.
        theirs = os.path.join(folder, "theirs.pls")
        ini = configparser.ConfigParser(interpolation=None)
        ini.optionxform = str
        ini["playlist"] = {"File1": names[0], "Title1": "첫 곡", "Length1": "215",
                           "File2": names[1], "NumberOfEntries": "2", "Version": "2"}
        with open(theirs, "w", encoding=encoding) as f:
            ini.write(f, space_around_delimiters=False)
        out = os.path.join(folder, "out.txt")
        run("read", wine_path(theirs), wine_path(out))
        with open(out, encoding="utf-8") as f:
            got = f.read()
        want = f"{names[0]}\t첫 곡\t215\n{names[1]}\t\t-1\n"
        if got != want:
            fail(f"their {encoding} PLS reads as {got!r}, not {want!r}")
finally:
    shutil.rmtree(folder, ignore_errors=True)
print("PLS interoperability: ok")
