#!/usr/bin/env bash
# Writes the archive test fixtures into $1: the original files (UTF-8 names, as the programs
# under Wine see them), an album made by Info-ZIP's zip with code page 949 names, stored and
# deflated entries, the listings unzip gives for them, and archives with names zip itself would
# never write (UTF-8 flagged, escaping the target), made with Python's zipfile.
set -euo pipefail
out="$1"
rm -rf "$out.tmp"
mkdir -p "$out.tmp/orig/그림" "$out.tmp/orig/빈 폴더"
cd "$out.tmp"

python3 - <<'PY'
import random
r = random.Random(949)
def words(n):
    return (" ".join(r.choice(["앨범", "노래", "page", "index", "가사", "mavrin"]) for _ in range(n))).encode()
open("orig/index.htm", "wb").write(b"<html><body>" + words(4000) + b"</body></html>\n")
open("orig/dovidid.ini", "wb").write("[album]\ntitle=첫 앨범\n".encode("cp949"))
open("orig/노래 하나.mp3", "wb").write(bytes(r.getrandbits(8) for _ in range(150000)))
open("orig/그림/사진.bmp", "wb").write(bytes((i * 7 // 13) % 256 for i in range(300000)))
open("orig/empty.txt", "wb").write(b"")
PY

# The album: names converted to code page 949 bytes, as the product's archives carry them.
cp -r orig cp949
python3 - <<'PY'
import os
for root, dirs, files in os.walk("cp949", topdown=False):
    for name in files + dirs:
        os.rename(os.path.join(root, name), os.path.join(root, name.encode("cp949").decode("utf-8", "surrogateescape")))
PY
(cd cp949 && LC_ALL=C zip -q -r -n .mp3 ../album.sab .)
unzip -Z1 album.sab > album.list
# Written from a pipe: sizes and check sum follow the data (a data descriptor).
zip -q - - < orig/index.htm | cat > streamed.zip

# UTF-8 flagged names.
python3 - <<'PY'
import os, zipfile
with zipfile.ZipFile("utf8.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in os.walk("orig"):
        for name in sorted(files):
            path = os.path.join(root, name)
            z.write(path, os.path.relpath(path, "orig"))
# Names that try to leave the target folder, beside two that may go in.
with zipfile.ZipFile("slip.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["ok.txt", "../evil1.txt", "..\\evil2.txt", "/evil3.txt", "\\evil4.txt", "C:/evil5.txt",
                 "sub/../../evil6.txt", "sub/.. /evil7.txt", "sub/.../evil8.txt", "ok:stream.txt", "safe/inner.txt"]:
        z.writestr(zipfile.ZipInfo(name), ("contents of " + name).encode())
PY
LC_ALL=C.UTF-8 unzip -Z1 utf8.zip > utf8.list

rm -rf cp949
cd ..
rm -rf "$out"
mv "$out.tmp" "$out"
