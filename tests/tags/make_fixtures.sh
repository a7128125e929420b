#!/usr/bin/env bash
# Writes the tag test fixtures into $1 with tools no one here wrote: sox, lame, eyeD3, id3v2,
# oggenc, flac, ffmpeg. Every file holds a 7.4-second tone, so durations are known.
set -euo pipefail
out="$1"
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
cd "$out.tmp"

q() {
    local out
    out="$("$@" 2>&1)" || { echo "make_fixtures: failed: $*" >&2; echo "$out" >&2; return 1; }
}
cp949() { printf '%s' "$1" | iconv -f UTF-8 -t CP949; }

q sox -n -r 44100 -c 2 -b 16 tone.wav synth 7.4 sine 440 vol 0.5
q sox -n -r 22050 -c 1 -b 16 mono.wav synth 7.4 sine 660 vol 0.5
q convert -size 16x16 xc:red cover.png

# MP3, constant bit rate, ID3v2.3 in UTF-16 with Korean text (eyeD3).
q lame -b 128 tone.wav cbr_v23.mp3
q eyeD3 --to-v2.3 --encoding utf16 -t "한글 제목" -a "가수 이름" -A "앨범 Album" -Y 2019 -G Rock \
  -n 7 -c "설명 comment" --composer "작곡가" --text-frame "TOPE:원곡 가수" --text-frame "TCOP:(c) 2019" \
  --text-frame "TENC:인코더" --user-url-frame ':http\://example.com/a' --add-image cover.png:FRONT_COVER cbr_v23.mp3

# MP3 with a Xing header (variable bit rate), ID3v2.4 in UTF-8.
q lame -V 4 tone.wav vbr_v24.mp3
q eyeD3 --to-v2.4 --encoding utf8 -t "UTF-8 제목" -a "Artist Ⅱ" -A "Album" -n 3 -N 12 -G Jazz vbr_v24.mp3

# MP3 variable bit rate without any header: the frames are walked.
q lame -V 2 -t tone.wav vbr_noheader.mp3

# MPEG-2 Layer 3, mono, 22050 Hz, with only an ID3v1 tag holding code page 949 bytes.
q lame -b 64 mono.wav mpeg2_v1.mp3
q id3v2 -1 -t "$(cp949 "옛날 제목")" -a "$(cp949 "옛 가수")" -A "Old Album" -y 1999 -T 4 -g 17 -c "v1 comment" mpeg2_v1.mp3

# ID3v2.3 "Latin-1" frames holding code page 949 bytes, as Korean files commonly do.
q lame -b 96 tone.wav latin1_949.mp3
q id3v2 -2 -t "$(cp949 "노래 제목")" -a "$(cp949 "가수")" latin1_949.mp3

# Ogg Vorbis with Korean comments.
q oggenc -q 3 -t "오그 제목" -a "오그 가수" -l "오그 앨범" -N 5 -d 2021 -G Ballad -c "COMMENT=오그 설명" -c "CUSTOM=kept" \
  -o vorbis.ogg tone.wav

# FLAC with Vorbis comments.
q flac -s -f -T "TITLE=플락 제목" -T "ARTIST=플락 가수" -T "ALBUM=Flac Album" -T "TRACKNUMBER=9" -T "DATE=2018" \
  -T "GENRE=Classical" --picture=cover.png -o tone.flac tone.wav
# Ogg Opus with Korean comments.
q ffmpeg -y -i tone.wav -metadata title="오푸스 제목" -metadata artist="오푸스 가수" -metadata album="Opus Album" \
  -metadata date=2015 -metadata genre=Ambient -metadata track=6 -metadata comment="opus comment" -c:a libopus \
  -b:a 64k tone.opus

# Text beyond the code page: what the library cannot show, it must not destroy either.
q flac -s -f -T "TITLE=Emoji 😀 노래" -T "ARTIST=Ünïcode" -o wide.flac mono.wav

# WAV with LIST INFO, and WMA with content descriptions (ffmpeg).
q ffmpeg -y -i tone.wav -metadata title="웨이브 제목" -metadata artist="웨이브 가수" -metadata album="Wave Album" \
  -metadata comment="wave comment" -metadata genre=Pop -metadata date=2017 -metadata track=2 -c:a pcm_s16le info.wav
q ffmpeg -y -i tone.wav -metadata title="윈도 제목" -metadata artist="윈도 가수" -metadata album="WMA Album" \
  -metadata genre=Rock -metadata date=2016 -metadata track=11 -metadata comment="wma comment" -c:a wmav2 -b:a 128k tone.wma

# ID3v2.2, which no tool here writes any more: the frames are assembled by hand.
python3 - <<'PY'
import struct
def frame(fid, text):
    body = b"\x01\xff\xfe" + text.encode("utf-16-le")
    return fid + struct.pack(">I", len(body))[1:] + body
frames = frame(b"TT2", "이전 판 제목") + frame(b"TP1", "Old Artist") + frame(b"TRK", "1")
frames += b"\x00" * 64
def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
audio = open("latin1_949.mp3", "rb").read()
size = (audio[6] << 21) | (audio[7] << 14) | (audio[8] << 7) | audio[9]
audio = audio[10 + size:]
open("v22.mp3", "wb").write(b"ID3\x02\x00\x00" + syncsafe(len(frames)) + frames + audio)
PY

rm -f tone.wav mono.wav cover.png
# The folder only appears when every fixture was made.
rm -rf "$out"
mv "$out.tmp" "$out"
