#pragma once
// Bounds-checked reading and writing of byte buffers. A read past the end yields zeros and marks
// the reader failed, so parsers check ok() once after a group of reads instead of before each.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tags {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

class ByteReader {
public:
    explicit ByteReader(ByteSpan data) : data_(data) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }

    uint8_t U8();
    uint16_t U16LE();
    uint16_t U16BE();
    uint32_t U24BE();
    uint32_t U32LE();
    uint32_t U32BE();
    uint64_t U64LE();
    // The next n bytes, or an empty span (and failure) when fewer remain.
    ByteSpan Take(size_t n);
    bool Skip(size_t n);
    bool Seek(size_t pos);
    // True when the next bytes equal `tag` (nothing is consumed).
    bool Peek(std::string_view tag) const;

private:
    bool Need(size_t n);

    ByteSpan data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Appends little- and big-endian values to a byte vector.
class ByteWriter {
public:
    Bytes& bytes() { return out_; }
    size_t size() const { return out_.size(); }

    void U8(uint8_t v) { out_.push_back(v); }
    void U16LE(uint16_t v);
    void U32LE(uint32_t v);
    void U32BE(uint32_t v);
    void U64LE(uint64_t v);
    void Append(ByteSpan data) { out_.insert(out_.end(), data.begin(), data.end()); }
    void Append(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }
    void PutU32LE(size_t at, uint32_t v);
    void PutU32BE(size_t at, uint32_t v);
    void PutU64LE(size_t at, uint64_t v);

private:
    Bytes out_;
};

inline uint32_t ReadU32BE(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint32_t ReadU32LE(const uint8_t* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}
inline uint64_t ReadU64LE(const uint8_t* p) { return (uint64_t(ReadU32LE(p + 4)) << 32) | ReadU32LE(p); }

}  // namespace tags
