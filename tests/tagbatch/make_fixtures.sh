#!/usr/bin/env bash
# Writes the tag batch fixtures into $1 with Debian's tools: a short MP3 without tags and a short
# Ogg Vorbis file with a title, an artist and an album.
set -euo pipefail
out="$1"
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
cd "$out.tmp"
sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.5 sine 440 vol 0.5
lame --quiet -b 64 tone.wav plain.mp3
oggenc --quiet -t "Keep Title" -a "Old Artist" -l "Old Album" -o tagged.ogg tone.wav
rm tone.wav
cd ..
rm -rf "$out"
mv "$out.tmp" "$out"
