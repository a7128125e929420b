#!/usr/bin/env bash
# Writes into $1 what only the Linux side can make for the hostile-input cases: a target folder
# holding links that point out of it, the folder they point to, and an archive whose entries
# would be written through those links. Run before every run of the cases (a library that
# wrote through the links would have changed them).
set -euo pipefail
out="$1"
rm -rf "$out.tmp"
mkdir -p "$out.tmp/target" "$out.tmp/outside"
cd "$out.tmp"
echo "outside" > outside/kept.txt
echo "outside" > outside/aside.txt
ln -s ../outside target/link                            # a folder link
ln -s ../outside/kept.txt target/kept.txt               # a file link
ln -s ../outside/aside.txt target/aside.txt.qzp-part    # where the library writes an entry first
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("links.zip", "w") as z:
    for name in ["link/through.txt", "link/deeper/x.txt", "kept.txt", "aside.txt", "ok.txt"]:
        z.writestr(name, "from the archive: " + name)
PY
cd - >/dev/null
rm -rf "$out"
mv "$out.tmp" "$out"
