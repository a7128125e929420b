#!/usr/bin/env python3
"""Checks our PLS files against Python's INI reader and writer, both ways."""
import configparser
import os
import subprocess
import sys
import tempfile

tool = sys.argv[1]
ENC = "cp949"


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(*args):
    subprocess.run(["wine", tool, *args], check=True, stdin=subprocess.DEVNULL)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


with tempfile.TemporaryDirectory() as folder:
    paths = ["C:\\음악\\노래 하나.mp3", "D:\\가요\\둘, 셋.ogg", "http://radio.example/stream"]

    # Ours -> theirs.
    listing = os.path.join(folder, "list.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("\n".join(paths) + "\n")
    ours = os.path.join(folder, "ours.pls")
    with open(ours, "w", encoding=ENC, newline="\r\n") as f:  # an older, longer list
        f.write("[playlist]\nFile1=old\nTitle1=Old\nFile9=old9\nNumberOfEntries=9\n")
    run("write", wine_path(ours), wine_path(listing))
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    with open(ours, encoding=ENC) as f:
        ini.read_file(f)
    section = ini["playlist"]
    expected = {f"File{i + 1}": p for i, p in enumerate(paths)}
    expected["NumberOfEntries"] = str(len(paths))
    if dict(section) != expected:
        fail(f"our PLS reads as {dict(section)}")

    # Theirs -> ours.
    theirs = os.path.join(folder, "theirs.pls")
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    ini["playlist"] = {"File1": paths[0], "Title1": "첫 곡", "Length1": "215",
                       "File2": paths[1], "NumberOfEntries": "2", "Version": "2"}
    with open(theirs, "w", encoding=ENC) as f:
        ini.write(f, space_around_delimiters=False)
    out = os.path.join(folder, "out.txt")
    run("read", wine_path(theirs), wine_path(out))
    with open(out, encoding="utf-8") as f:
        got = f.read()
    want = f"{paths[0]}\t첫 곡\n{paths[1]}\t\n"
    if got != want:
        fail(f"their PLS reads as {got!r}, not {want!r}")
print("PLS interoperability: ok")
