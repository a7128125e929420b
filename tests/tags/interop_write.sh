#!/usr/bin/env bash
# Our writes, their reads: tagparser.exe (under Wine) sets tags in copies of the fixtures, then
# ffprobe, eyeD3, vorbiscomment, metaflac and ogginfo read them back, and the audio stream must
# be the same as before.
set -uo pipefail
tool="$1"
fixtures="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"
failures=0

win() { local p="$1"; printf 'Z:%s' "${p//\//\\}"; }
audio_md5() { ffmpeg -v error -i "$1" -map 0:a -c copy -f md5 - 2>/dev/null; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() {  # expect WHAT HAYSTACK NEEDLE
    grep -qF -- "$3" <<<"$2" || fail "$1: '${3:0:80}' not found in: ${2:0:400}"
}
set_tags() {
    local file="$1"
    shift
    wine "$tool" set "$(win "$file")" "$@" </dev/null || fail "tagparser set $file $*"
}
tags_of() { ffprobe -v error -show_entries format_tags:stream_tags -of default=noprint_wrappers=1 "$1"; }

check_format() {  # check_format FIXTURE
    local name="$1" f="$work/$1"
    cp "$fixtures/$name" "$f"
    local before
    before="$(audio_md5 "$f")"
    set_tags "$f" 0 "우리 제목" 1 "우리 가수" 2 "Our Album" 3 2022 4 Jazz 5 "우리 설명" 6 8
    local after
    after="$(audio_md5 "$f")"
    [ -n "$before" ] && [ "$before" = "$after" ] || fail "$name: audio changed ($before / $after)"
    local tags
    tags="$(tags_of "$f")"
    expect "$name title" "$tags" "우리 제목"
    expect "$name artist" "$tags" "우리 가수"
    expect "$name album" "$tags" "Our Album"
    expect "$name genre" "$tags" "Jazz"
    expect "$name comment" "$tags" "우리 설명"
    expect "$name track" "$tags" "8"
    local duration
    duration="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")"
    awk -v d="$duration" 'BEGIN { exit !(d > 7.3 && d < 7.5) }' || fail "$name: duration now $duration"
}

for name in cbr_v23.mp3 vbr_v24.mp3 v22.mp3 mpeg2_v1.mp3 vorbis.ogg tone.opus tone.flac info.wav tone.wma; do
    check_format "$name"
done

# MP3: eyeD3 reads the ID3v2.3 tag (UTF-16 where not ASCII) and the ID3v1 tag.
f="$work/cbr_v23.mp3"
set_tags "$f" 14 "우리 작곡가" 15 "원래 가수" 16 "(c) 우리" 17 "http://example.org/x" 18 "우리 인코더"
out="$(eyeD3 --no-color -v "$f" 2>&1)"
expect "eyeD3 version" "$out" "ID3 v2.3"
expect "eyeD3 title" "$out" "title: 우리 제목"
expect "eyeD3 composer" "$out" "우리 작곡가"
expect "eyeD3 original artist" "$out" "원래 가수"
expect "eyeD3 url" "$out" "http://example.org/x"
expect "eyeD3 encoder frame" "$out" "TENC"
expect "eyeD3 picture kept" "$out" "APIC"
tags="$(tags_of "$f")"
expect "ffprobe copyright" "$tags" "copyright=(c) 우리"
expect "ffprobe encoded by" "$tags" "encoded_by=우리 인코더"
out="$(eyeD3 --no-color -1 "$f" 2>&1)"
expect "eyeD3 ID3v1" "$out" "ID3 v1"
expect "eyeD3 ID3v1 album" "$out" "Our Album"
expect "eyeD3 ID3v1 track" "$out" "track: 8"
# The ID3v1 tag holds the code page's bytes.
tail -c 128 "$f" | head -c 33 | tail -c 30 | tr -d '\0' | iconv -f CP949 -t UTF-8 | grep -qF "우리 제목" ||
    fail "ID3v1 title is not in code page 949"

# A v2.4 file stays v2.4 and keeps reading right.
out="$(eyeD3 --no-color "$work/vbr_v24.mp3" 2>&1)"
expect "eyeD3 v2.4 kept" "$out" "ID3 v2.4"
expect "eyeD3 v2.4 title" "$out" "우리 제목"

# Ogg Vorbis: vorbiscomment lists UTF-8 comments, other comments stay, ogginfo finds no fault.
f="$work/vorbis.ogg"
out="$(vorbiscomment -l "$f")"
expect "vorbiscomment title" "$out" "TITLE=우리 제목"
expect "vorbiscomment kept" "$out" "CUSTOM=kept"
# A comment of many pages: every later page is renumbered and its checksum recomputed.
before="$(audio_md5 "$f")"
head -c 150000 /dev/zero | tr '\0' 'y' >"$work/long.txt"
wine "$tool" set-from "$(win "$f")" 5 "$(win "$work/long.txt")" </dev/null || fail "tagparser set-from"
[ "$before" = "$(audio_md5 "$f")" ] || fail "long Ogg comment changed the audio"
out="$(ogginfo "$f" 2>&1)"
grep -qiE 'warning|error|hole|sequence' <<<"$out" && fail "ogginfo complains: ${out:0:400}"
expect "ogginfo length" "$out" "0m:07.4"
[ "$(vorbiscomment -l "$f" | grep -c '^COMMENT=y')" = 1 ] || fail "long comment not read back by vorbiscomment"

# FLAC: metaflac reads the comments; flac verifies the stream.
f="$work/tone.flac"
out="$(metaflac --export-tags-to=- "$f")"
expect "metaflac title" "$out" "TITLE=우리 제목"
expect "metaflac track" "$out" "TRACKNUMBER=8"
flac -s -t "$f" 2>&1 || fail "flac -t failed after writing"
expect "metaflac picture kept" "$(metaflac --list --block-type=PICTURE "$f")" "MIME type: image/png"

# WMA: the year attribute by its standard name.
expect "wma year" "$(tags_of "$work/tone.wma")" "WM/Year=2022"

if ((failures)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "interop write: all passed"
