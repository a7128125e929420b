/*
 * Builds integers from single bytes by shifting, so results depend on neither the host's byte
 * order nor alignment. Consuming reads ask Need first, and its first failure sticks: later reads
 * give zeros or empty spans and the position stays put. The writing half appends at the end, while
 * its Put methods overwrite bytes already there.
 */
#include "ByteReader.h"

#include <cstring>

namespace tags {

// pos_ never exceeds the size, so this subtraction cannot wrap, whereas pos_ + n could for a huge
// n. With 3 bytes left, U32LE fails, and a U8 after it gives 0 too.
bool ByteReader::Need(size_t n) {
    if (!ok_ || n > data_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::U8() { return Need(1) ? data_[pos_++] : 0; }

uint16_t ByteReader::U16LE() {
    if (!Need(2)) return 0;
    uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint16_t ByteReader::U16BE() {
    if (!Need(2)) return 0;
    uint16_t v = uint16_t((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
}

uint32_t ByteReader::U24BE() {
    if (!Need(3)) return 0;
    uint32_t v = (uint32_t(data_[pos_]) << 16) | (uint32_t(data_[pos_ + 1]) << 8) | data_[pos_ + 2];
    pos_ += 3;
    return v;
}

uint32_t ByteReader::U32LE() {
    if (!Need(4)) return 0;
    uint32_t v = ReadU32LE(&data_[pos_]);
    pos_ += 4;
    return v;
}

uint32_t ByteReader::U32BE() {
    if (!Need(4)) return 0;
    uint32_t v = ReadU32BE(&data_[pos_]);
    pos_ += 4;
    return v;
}

uint64_t ByteReader::U64LE() {
    if (!Need(8)) return 0;
    uint64_t v = ReadU64LE(&data_[pos_]);
    pos_ += 8;
    return v;
}

ByteSpan ByteReader::Take(size_t n) {
    if (!Need(n)) return {};
    ByteSpan out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

bool ByteReader::Skip(size_t n) {
    if (!Need(n)) return false;
    pos_ += n;
    return true;
}

// The end itself is a valid position. Seeking back does not revive a failed reader.
bool ByteReader::Seek(size_t pos) {
    if (!ok_ || pos > data_.size()) {
        ok_ = false;
        return false;
    }
    pos_ = pos;
    return true;
}

// Too few bytes left gives false without marking the reader failed, so several tags can be tried
// in turn.
bool ByteReader::Peek(std::string_view tag) const {
    return ok_ && tag.size() <= data_.size() - pos_ && std::memcmp(&data_[pos_], tag.data(), tag.size()) == 0;
}

void ByteWriter::U16LE(uint16_t v) {
    out_.push_back(uint8_t(v));
    out_.push_back(uint8_t(v >> 8));
}

void ByteWriter::U32LE(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(v >> (8 * i)));
}

void ByteWriter::U32BE(uint32_t v) {
    for (int i = 3; i >= 0; --i) out_.push_back(uint8_t(v >> (8 * i)));
}

void ByteWriter::U64LE(uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(uint8_t(v >> (8 * i)));
}

// Never grows the buffer: at() throws if the bytes do not exist yet.
void ByteWriter::PutU32LE(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.at(at + i) = uint8_t(v >> (8 * i));
}

void ByteWriter::PutU32BE(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.at(at + i) = uint8_t(v >> (8 * (3 - i)));
}

void ByteWriter::PutU64LE(size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.at(at + i) = uint8_t(v >> (8 * i));
}

}  // namespace tags
