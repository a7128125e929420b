#pragma once
// A hash map and a hash set of integer or pointer keys kept in one array (open addressing, linear
// probing): no allocation per entry. A list of a hundred thousand units looked them up by ID and
// by address in node-based containers that took some 60 bytes an entry each.
//
// The key's default value (0, null) is never stored: looking it up finds nothing and inserting
// it is refused. reserve(n) makes room for n entries in all, so that inserting up to that many
// never allocates (and cannot fail halfway through a batch).
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace base {

namespace flat_hash_detail {
struct NoValue {};
}  // namespace flat_hash_detail

template <typename Key, typename Value>
class FlatHashMap {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    Value* find(Key key) {
        const size_t at = Locate(key);
        return at == kNone ? nullptr : &slots_[at].value;
    }
    const Value* find(Key key) const {
        const size_t at = Locate(key);
        return at == kNone ? nullptr : &slots_[at].value;
    }
    bool contains(Key key) const { return Locate(key) != kNone; }
    size_t count(Key key) const { return contains(key) ? 1 : 0; }

    // Inserts or replaces; false for the empty key.
    bool assign(Key key, Value value) {
        if (key == Key{}) return false;
        if (!Fits(size_ + 1, slots_.size())) Rehash(slots_.empty() ? kMinSlots : slots_.size() * 2);
        size_t at = Home(key);
        while (slots_[at].key != Key{} && slots_[at].key != key) at = (at + 1) & mask_;
        if (slots_[at].key == Key{}) ++size_;
        slots_[at].key = key;
        slots_[at].value = value;
        return true;
    }

    bool erase(Key key) {
        size_t hole = Locate(key);
        if (hole == kNone) return false;
        // Later entries of the run move back into the hole when it lies on their way from home.
        for (size_t next = (hole + 1) & mask_; slots_[next].key != Key{}; next = (next + 1) & mask_) {
            const size_t home = Home(slots_[next].key);
            const bool passesHole = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
            if (passesHole) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = Slot{};
        --size_;
        return true;
    }

    // Keeps the room made so far.
    void clear() {
        for (Slot& slot : slots_) slot = Slot{};
        size_ = 0;
    }

    void reserve(size_t count) {
        if (Fits(count, slots_.size())) return;
        size_t slots = kMinSlots;
        while (!Fits(count, slots)) slots *= 2;
        Rehash(slots);
    }

    // Visits every entry (in no particular order).
    template <typename Fn>
    void for_each(Fn&& fn) const {
        for (const Slot& slot : slots_)
            if (slot.key != Key{}) fn(slot.key, slot.value);
    }

private:
    static constexpr size_t kMinSlots = 16;

    // Up to seven eighths full: the runs stay short enough to probe in a cache line or two, and
    // the table takes 1.1 to 2.3 slots an entry.
    static bool Fits(size_t count, size_t slots) { return count * 8 <= slots * 7; }
    static constexpr size_t kNone = SIZE_MAX;

    struct Slot {
        Key key{};
        [[no_unique_address]] Value value{};
    };

    size_t Home(Key key) const {
        // The high bits of a multiplicative hash: IDs in sequence and aligned addresses spread.
        const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ToPointer(key))) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> 32 ^ mixed) & mask_;
    }
    template <typename K>
    static const void* ToPointer(K key) {
        if constexpr (std::is_pointer_v<K>)
            return key;
        else
            return reinterpret_cast<const void*>(static_cast<uintptr_t>(key));
    }

    size_t Locate(Key key) const {
        if (key == Key{} || slots_.empty()) return kNone;
        for (size_t at = Home(key);; at = (at + 1) & mask_) {
            if (slots_[at].key == key) return at;
            if (slots_[at].key == Key{}) return kNone;
        }
    }

    void Rehash(size_t slots) {
        std::vector<Slot> old(slots);  // the new array, until the swap
        old.swap(slots_);
        mask_ = slots - 1;
        size_ = 0;
        for (const Slot& slot : old)
            if (slot.key != Key{}) {
                size_t at = Home(slot.key);
                while (slots_[at].key != Key{}) at = (at + 1) & mask_;
                slots_[at] = slot;
                ++size_;
            }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
    size_t mask_ = 0;
};

template <typename Key>
class FlatHashSet {
public:
    size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    bool contains(Key key) const { return map_.contains(key); }
    size_t count(Key key) const { return map_.contains(key) ? 1 : 0; }
    // False when the key is there already (or is the empty key).
    bool insert(Key key) { return !map_.contains(key) && map_.assign(key, {}); }
    bool erase(Key key) { return map_.erase(key); }
    void clear() { map_.clear(); }
    void reserve(size_t count) { map_.reserve(count); }

private:
    FlatHashMap<Key, flat_hash_detail::NoValue> map_;
};

}  // namespace base
