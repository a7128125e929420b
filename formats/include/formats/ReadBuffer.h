#pragma once
// The bytes of a playlist file still to be parsed, consumed line by line from the front.
#include <cstddef>
#include <memory>
#include <string_view>

class CReadBuffer {
public:
    static constexpr size_t kStep = 1024;

    void Append(const void* data, size_t size);
    // The first offset at or after `offset` where `bytes` match; -1 when none or out of range.
    ptrdiff_t Find(std::string_view bytes, size_t offset = 0) const;
    // Drops up to `count` bytes from the front.
    void Drop(size_t count);
    void Empty();
    // Room for `size` bytes in all without further copies.
    void Reserve(size_t size);

    const char* Data() const { return data_.get() + begin_; }
    size_t Length() const { return end_ - begin_; }
    size_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return end_ == begin_; }
    std::string_view View() const { return {Data(), Length()}; }

private:
    void Grow(size_t needed);

    // Dropping only moves begin_; the bytes move to the front when room is needed, so that
    // parsing a large file does not move its remainder once per entry.
    std::unique_ptr<char[]> data_;
    size_t begin_ = 0;
    size_t end_ = 0;
    size_t capacity_ = 0;
};
