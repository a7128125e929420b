#!/usr/bin/env bash
# Tones for the audio tests, made with Debian's tools: the same two seconds of 440 Hz in every
# format the player decodes, a mono 22.05 kHz tone (rate and channel conversion), and eight
# half-second steps from 300 to 1000 Hz (seeking lands where the frequency says).
set -euo pipefail
out="$1"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
sox -q -n -r 44100 -c 2 -b 16 "$out/tone440.wav" synth 2 sine 440 vol 0.3
lame --quiet -b 192 "$out/tone440.wav" "$out/tone440.mp3"
oggenc -Q -q 6 -o "$out/tone440.ogg" "$out/tone440.wav"
flac -s -f -o "$out/tone440.flac" "$out/tone440.wav"
ffmpeg -nostdin -loglevel error -y -i "$out/tone440.wav" -c:a wmav2 -b:a 192k "$out/tone440.wma"
cp "$out/tone440.wma" "$out/tone440.asf"  # the same container under its other name
sox -q -n -r 22050 -c 1 -b 16 "$out/mono1000.wav" synth 1 sine 1000 vol 0.3
parts=()
for f in 300 400 500 600 700 800 900 1000; do
  sox -q -n -r 44100 -c 2 -b 16 "$tmp/s$f.wav" synth 0.5 sine "$f" vol 0.3
  parts+=("$tmp/s$f.wav")
done
sox -q "${parts[@]}" "$out/steps.wav"
# Ten seconds of music-like MP3 for the benchmark.
sox -q -n -r 44100 -c 2 -b 16 "$tmp/long.wav" synth 10 pluck 220 pluck 330 vol 0.3
lame --quiet -b 192 "$tmp/long.wav" "$out/bench.mp3"
# Not audio at all, under a music file's name: the same noise on every machine, so that a
# fresh clone decodes what the developer's does.
python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(7).randbytes(20000))' > "$out/corrupt.mp3"
# Damaged files: nothing at all, an MP3 cut off after its first frames, WAV headers claiming
# 200 channels or a rate of zero.
: > "$out/empty.mp3"
head -c 3000 "$out/tone440.mp3" > "$out/truncated.mp3"
# A WMA cut off inside its first packets, and one whose ASF header claims nearly 4 GB.
head -c 6000 "$out/tone440.wma" > "$out/truncated.wma"
python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
data = bytes(8000)
def wav(name, channels, rate, bits=16):
    align = channels * bits // 8
    fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * align, align, bits)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    open(f'{out}/{name}', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
wav('channels200.wav', 200, 44100)
wav('rate0.wav', 2, 0)
wma = bytearray(open(f'{out}/tone440.wma', 'rb').read())
wma[16:24] = struct.pack('<Q', 0xFFFFFFF0)
open(f'{out}/hugeheader.wma', 'wb').write(wma)
PY
