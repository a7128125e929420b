#!/usr/bin/env python3
"""Installs the release as a Windows user gets it, into a Wine prefix of its own that is made
fresh for the run (no build tree on any path), and checks what the installer, the installed
player and the uninstaller leave behind; then the same for the portable zip.

usage: install_test.py INSTALLER ZIP VERSION VERSION_TEXT WORK_FOLDER

VERSION is the four-part number of every module's version resource, VERSION_TEXT the text the
plug-in's registry record carries. WORK_FOLDER (inside the build folder) receives the prefix, the
private home folder and the output of every Wine command; they are made anew each run, and the
prefix is removed again when every check passed.
"""
import os
import shutil
import struct
import subprocess
import sys
import time
import zipfile

INSTALLER, ZIP, VERSION, VERSION_TEXT, WORK = sys.argv[1:6]
PREFIX = os.path.join(WORK, "prefix")
HOME = os.path.join(WORK, "home")
LOGS = os.path.join(WORK, "logs")
RECORD = r"HKCU\Software\Orvanta\Mavrin\PlugIn\playlist"
SETTINGS = r"HKCU\Software\Orvanta\Mavrin"
ENTRY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mavrin"
FILE_LIST = "installed-files.txt"
REFUSED_NEWER = 4
SHIPPED = ["mavrin.exe", "playlist.dll", "roDivuzi.dll", "ZIRozo.dll", "vaZuvevi.dll", "QzpMain.dll", "mvSOAP.dll"]

failures = []
checks = 0


def check(condition, what):
    global checks
    checks += 1
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def finish():
    print(f"{checks - len(failures)} passed, {len(failures)} failed", flush=True)
    sys.exit(1 if failures else 0)


def wine_environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "DISPLAY", "XDG_"))}
    env.update(HOME=HOME, WINEPREFIX=PREFIX, WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=", LC_ALL="ko_KR.UTF-8", LANG="ko_KR.UTF-8")
    return env


ENV = wine_environment()
run_number = 0


def wine(*args, timeout=60):
    """Runs a Wine command; its output goes to a file, never a pipe: services it starts would
    hold a pipe open. Returns (exit code, output)."""
    global run_number
    run_number += 1
    log = os.path.join(LOGS, f"{run_number:02d}.txt")
    with open(log, "wb") as out:
        try:
            code = subprocess.run(list(args), env=ENV, cwd=WORK, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.STDOUT, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            code = None
    with open(log, "rb") as f:
        return code, f.read().decode("cp949", "replace")


def reg_values(key):
    """The values of a registry key as text ({name: data}), or None when the key is missing."""
    code, out = wine("wine", "reg", "query", key)
    if code != 0:
        return None
    values, inside = {}, False
    for line in out.splitlines():
        if line.strip().lower() == key.replace("HKCU", "HKEY_CURRENT_USER").lower():
            inside = True
        elif inside and line.startswith("    "):
            parts = line.strip().split(None, 2)
            values[parts[0]] = parts[2] if len(parts) > 2 else ""
        elif inside and line.strip():
            break
    return values


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def file_version(path):
    """The four numbers of a module's fixed version block, or None."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def listed(folder):
    """The names the installed-files list in folder holds (none when it is missing)."""
    if not os.path.isfile(os.path.join(folder, FILE_LIST)):
        return []
    with open(os.path.join(folder, FILE_LIST), "rb") as f:
        return f.read().decode("utf-16").lstrip("\ufeff").splitlines()


def present(folder):
    """What is in folder as the list spells it: relative names, a folder's ending in a backslash."""
    names = set()
    for parent, folders, files in os.walk(folder):
        relative = os.path.relpath(parent, folder)
        prefix = "" if relative == "." else relative.replace("/", "\\") + "\\"
        names.update(prefix + name for name in files)
        names.update(prefix + name + "\\" for name in folders)
    return names


def contents(folder):
    result = {}
    for parent, _, files in os.walk(folder):
        for name in files:
            with open(os.path.join(parent, name), "rb") as f:
                result[os.path.relpath(os.path.join(parent, name), folder)] = f.read()
    return result


def step(name):
    print(f"-- {name} ({time.monotonic() - started:.1f} s)", flush=True)


started = time.monotonic()
for folder in (PREFIX, HOME):
    shutil.rmtree(folder, ignore_errors=True)
for folder in (WORK, HOME, LOGS):
    os.makedirs(folder, exist_ok=True)

try:
    step("fresh prefix")
    code, out = wine("wineboot", "-i", timeout=180)
    if not check(code == 0, f"wineboot made the prefix ({code}): {out[-500:]}"):
        finish()
    # The desktop wineboot started knows no graphics driver yet: let everything end first.
    wine("wineserver", "-w", timeout=120)
    wine("wine", "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null", "/f")
    users = [u for u in os.listdir(os.path.join(PREFIX, "drive_c", "users")) if u.lower() != "public"]
    user = users[0]
    profile = os.path.join(PREFIX, "drive_c", "users", user)
    windows_profile = "C:\\users\\" + user
    install_dir = os.path.join(profile, "AppData", "Local", "Programs", "Mavrin")
    windows_install_dir = windows_profile + r"\AppData\Local\Programs\Mavrin"
    data_dir = os.path.join(profile, "AppData", "Roaming", "Orvanta", "Mavrin")
    playlist_file = os.path.join(data_dir, "Mavrin.mvl")
    start_menu = os.path.join(profile, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")
    shortcut = os.path.join(start_menu, "마브린.lnk")

    def install(*options, expect=0):
        code, out = wine("wine", INSTALLER, "/S", *options)
        return check(code == expect, f"the installer {' '.join(('/S',) + options)} exited with {expect} ({code}): {out[-500:]}")

    def uninstall(*options, folder=install_dir, windows_folder=windows_install_dir):
        # The uninstaller runs on from a copy of itself in the temporary folder and removes its
        # own entry last.
        code, out = wine("wine", windows_folder + r"\uninstall.exe", "/S", *options)
        check(code == 0, f"the uninstaller started ({code}): {out[-500:]}")
        check(wait_until(lambda: not os.path.exists(os.path.join(folder, "uninstall.exe"))
                         and reg_values(ENTRY) is None, 60),
              "the uninstaller finished within a minute")

    def run_player(folder):
        code, out = wine("wine", folder + r"\mavrin.exe", "--exit-after", "1000")
        check(code == 0, f"{folder}\\mavrin.exe exited normally ({code})")
        check("mavrin:" not in out, f"{folder}\\mavrin.exe reported no error: {out.strip()[-500:]}")

    def read(path):
        with open(path, "rb") as f:
            return f.read()

    step("install")
    install()
    for name in SHIPPED:
        path = os.path.join(install_dir, name)
        if check(os.path.isfile(path), f"{name} is installed"):
            check(file_version(path) == VERSION, f"{name} carries version {VERSION}: {file_version(path)}")
    check(os.path.isfile(os.path.join(install_dir, "MavrinSkin", "Playlist.xml")), "the default skin is installed")
    for name in ("README-ko.txt", "README-en.txt", "uninstall.exe"):
        check(os.path.isfile(os.path.join(install_dir, name)), f"{name} is installed")
    check(os.path.isfile(shortcut), "the Start menu has the shortcut")
    installed = present(install_dir) - {FILE_LIST, "uninstall.exe"}
    check(sorted(listed(install_dir)) == sorted(installed),
          f"{FILE_LIST} names what was installed, folders too")
    record = reg_values(RECORD) or {}
    check(record.get("itemname") == "playlist" and record.get("filename") == "playlist.dll",
          f"the plug-in registered itself: {record}")
    check(record.get("version") == VERSION_TEXT, f"the record carries version {VERSION_TEXT}: {record.get('version')}")
    check(record.get("menutitle") == "재생 목록 창(&P)\tCtrl+P", f"the record's menu title: {record.get('menutitle')!r}")
    entry = reg_values(ENTRY) or {}
    check(entry.get("DisplayVersion") == VERSION_TEXT, f"the programs list shows version {VERSION_TEXT}: {entry}")
    check(entry.get("InstallLocation", "").lower() == windows_install_dir.lower(), f"the entry's folder: {entry}")
    check(entry.get("QuietUninstallString", "").endswith("/S"), f"the entry's silent uninstall: {entry}")

    step("installed player")
    run_player(windows_install_dir)
    check(os.path.isfile(playlist_file) and read(playlist_file).startswith(b"<MAVRIN_PL>"),
          "the playlist was saved as Mavrin.mvl")
    window = reg_values(SETTINGS + r"\Window\playlist") or {}
    check(all(k in window for k in ("Left", "Top", "Right", "Bottom")), f"the playlist window came up: {window}")
    saved = read(playlist_file) if os.path.isfile(playlist_file) else b""

    def write_list(names, mode="wb"):
        with open(os.path.join(install_dir, FILE_LIST), mode) as f:
            if mode == "wb":
                f.write("\ufeff".encode("utf-16-le"))
            f.write("".join(n + "\r\n" for n in names).encode("utf-16-le"))

    def listing(folder):
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else None

    def set_installed_version(text):
        wine("wine", "reg", "add", ENTRY, "/v", "DisplayVersion", "/d", text, "/f")

    step("a newer version installed")
    # Newer by number, whatever the text says: the last one is older as text.
    major, minor, patch, build = map(int, VERSION.split("."))
    newer = [f"{major + 1}.0", f"{major}.{minor + 1:02d}.0.0", f"{major}.{minor:02d}.{patch}.{build + 10}"]
    with open(os.path.join(install_dir, "README-en.txt"), "wb") as f:
        f.write(b"changed since the installation")
    files_before, entry_before = contents(install_dir), reg_values(ENTRY)
    for text in newer:
        set_installed_version(text)
        install(expect=REFUSED_NEWER)
    check(contents(install_dir) == files_before, "going over a newer version silently changed no file")
    check(reg_values(ENTRY) == dict(entry_before, DisplayVersion=newer[-1]), "nor the programs list entry")

    step("install over an older one")
    # An older version as its list left it: files of its own, one of them in a folder this version
    # also has, a name no longer there, and names from outside that must come to nothing.
    old_files = ["OldPart.dll", "OldSkin\\Old.bmp", "MavrinSkin\\Gone.bmp"]
    user_file = "My notes.txt"
    outside = os.path.join(os.path.dirname(install_dir), "outside.txt")
    victim = os.path.join(profile, "victim.txt")
    for name in old_files + [user_file]:
        path = os.path.join(install_dir, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"old")
    for path in (outside, victim):
        with open(path, "wb") as f:
            f.write(b"not the installer's")
    hostile = ["..\\outside.txt", "MavrinSkin\\..\\..\\outside.txt", windows_profile + "\\victim.txt",
               windows_profile[2:] + "\\victim.txt", "C:..\\..\\victim.txt", "..\\", "*", "*.txt",
               user_file + ".", user_file + " ", ".\\" + user_file, "/" + user_file]
    # Lines too long to read at once, whose ends alone would name the user's file.
    overlong = ["x" * pad + user_file for pad in range(1020, 1026)]
    older_list = old_files + ["OldSkin\\", "MavrinSkin\\", "Missing.dll"] + hostile + overlong
    write_list(older_list)
    older = f"{major}.{minor - 1}.99.99" if minor else f"{major - 1}.99.99.99"  # newer as text
    set_installed_version(older)
    wine("wine", "reg", "add", RECORD, "/v", "showmode", "/t", "REG_DWORD", "/d", "0", "/f")
    install()
    check((reg_values(ENTRY) or {}).get("DisplayVersion") == VERSION_TEXT, f"{VERSION_TEXT} went over {older}")
    check(read(os.path.join(install_dir, "README-en.txt")) != b"changed since the installation", "the files were replaced")
    check((reg_values(RECORD) or {}).get("showmode") == "0x0", "the record kept the user's showmode")
    check(os.path.isfile(playlist_file) and read(playlist_file) == saved, "the saved playlist is untouched")
    carried = set(listed(install_dir)) - installed
    check(carried == set(old_files) | {"OldSkin\\"}, f"the list kept the older version's files still there: {sorted(carried)}")

    step("uninstall")
    # The uninstaller reads the list as outside input too.
    write_list(hostile + overlong, mode="ab")
    uninstall()
    check(listing(install_dir) == [user_file], f"the program folder holds the user's file alone: {listing(install_dir)}")
    check(all(os.path.isfile(p) for p in (outside, victim)), "nothing outside the program folder was removed")
    check(not os.path.exists(shortcut), "the shortcut is gone")
    check(reg_values(RECORD) is None, "the plug-in's record is gone")
    check(reg_values(ENTRY) is None, "the programs list entry is gone")
    check(os.path.isfile(playlist_file) and read(playlist_file) == saved, "the saved playlist is still there")
    check(reg_values(SETTINGS + r"\Config") is not None, "the settings are still there")

    step("portable zip")
    portable = os.path.join(PREFIX, "drive_c", "Portable")
    with zipfile.ZipFile(ZIP) as archive:
        names = archive.namelist()
        top = {n.split("/")[0] for n in names}
        check(len(top) == 1, f"the zip holds one folder: {sorted(top)}")
        archive.extractall(portable)
    folder = sorted(top)[0]
    for name in SHIPPED + ["MavrinSkin/Playlist.xml", "README-ko.txt", "README-en.txt"]:
        check(f"{folder}/{name}" in names, f"the zip holds {name}")
    if os.path.isfile(playlist_file):
        os.remove(playlist_file)
    # The settings still name the skin folder of the copy just uninstalled.
    run_player("C:\\Portable\\" + folder)
    check(os.path.isfile(playlist_file), "the portable player saved its playlist")

    step("install where asked, then uninstall with the user's data")
    # An entry left of the same version is gone over as before.
    set_installed_version(VERSION_TEXT)
    chosen = os.path.join(PREFIX, "drive_c", "Apps", "마브린")
    windows_chosen = r"C:\Apps\마브린"
    install("/D=" + windows_chosen)
    check(sorted(present(chosen) - {FILE_LIST, "uninstall.exe"}) == sorted(installed), f"installed into {windows_chosen}")
    check(listing(install_dir) == [user_file], "and nothing into the default folder")
    check((reg_values(ENTRY) or {}).get("InstallLocation", "").lower() == windows_chosen.lower(),
          f"the entry names {windows_chosen}: {reg_values(ENTRY)}")
    uninstall("/REMOVEDATA", folder=chosen, windows_folder=windows_chosen)
    check(not os.path.exists(chosen), f"{windows_chosen} is gone")
    check(not os.path.exists(data_dir), "the playlists are gone")
    check(reg_values(SETTINGS) is None, "the settings are gone")
    check(os.path.isfile(os.path.join(portable, folder, "mavrin.exe")), "the portable copy is untouched")
finally:
    subprocess.run(["wineserver", "-k"], env=ENV, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    step("done")

# A prefix is large: kept only to look into after a failure.
if not failures:
    shutil.rmtree(PREFIX, ignore_errors=True)

finish()
