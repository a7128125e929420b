/*
 * Keeps unread bytes between begin_ and end_ of one heap block, adding at the back and dropping
 * from the front without moving anything until room runs out.
 */
#include "formats/ReadBuffer.h"

#include <algorithm>
#include <cstring>

void CReadBuffer::Append(const void* data, size_t size) {
    if (size == 0) return;
    if (capacity_ - end_ < size) Grow(Length() + size);
    std::memcpy(data_.get() + end_, data, size);
    end_ += size;
}

// The size is the total to hold from begin_ on, not an amount on top of the present length.
void CReadBuffer::Reserve(size_t size) {
    if (size > capacity_ - begin_) Grow(std::max(size, Length()));
}

void CReadBuffer::Grow(size_t needed) {
    size_t length = Length();
    if (needed <= capacity_) {
        // Dropped bytes at the front leave enough room, so the rest slides down; the ranges may
        // overlap, hence memmove.
        std::memmove(data_.get(), data_.get() + begin_, length);
    } else {
        // Whole steps, and at least double, so that appending 1024 bytes at a time stays linear.
        size_t capacity = (needed + kStep - 1) / kStep * kStep;
        capacity = std::max(capacity, std::max(capacity_ * 2, kStep));
        // Allocated before any member changes, so a throwing new leaves the buffer as it was.
        std::unique_ptr<char[]> data(new char[capacity]);
        if (length) std::memcpy(data.get(), data_.get() + begin_, length);
        data_ = std::move(data);
        capacity_ = capacity;
    }
    begin_ = 0;
    end_ = length;
}

// Both the offset and the result count from the first unread byte, not from the start of the
// block.
ptrdiff_t CReadBuffer::Find(std::string_view bytes, size_t offset) const {
    std::string_view text = View();
    if (bytes.empty() || offset >= text.size()) return -1;
    size_t at = text.find(bytes, offset);
    return at == std::string_view::npos ? -1 : static_cast<ptrdiff_t>(at);
}

void CReadBuffer::Drop(size_t count) {
    begin_ += std::min(count, Length());
    // Rewinding an emptied buffer regains the whole block without a move.
    if (begin_ == end_) begin_ = end_ = 0;
}

void CReadBuffer::Empty() {
    data_.reset();
    begin_ = end_ = capacity_ = 0;
}
