#pragma once
// A hash map and a hash set of integer or pointer keys kept in flat arrays (open addressing, linear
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
        return at == kNone ? nullptr : ValueAt(at);
    }
    const Value* find(Key key) const {
        const size_t at = Locate(key);
        return at == kNone ? nullptr : const_cast<FlatHashMap*>(this)->ValueAt(at);
    }
    bool contains(Key key) const { return Locate(key) != kNone; }
    size_t count(Key key) const { return contains(key) ? 1 : 0; }

    // Inserts or replaces; false for the empty key.
    bool assign(Key key, Value value) {
        if (key == Key{}) return false;
        if (!Fits(size_ + 1, keys_.size())) Rehash(keys_.empty() ? kMinSlots : keys_.size() * 2);
        size_t at = Home(key);
        while (keys_[at] != Key{} && keys_[at] != key) at = (at + 1) & mask_;
        if (keys_[at] == Key{}) ++size_;
        keys_[at] = key;
        if constexpr (kValues) values_[at] = value;
        return true;
    }

    bool erase(Key key) {
        size_t hole = Locate(key);
        if (hole == kNone) return false;
        // Later entries of the run move back into the hole when it lies on their way from home.
        for (size_t next = (hole + 1) & mask_; keys_[next] != Key{}; next = (next + 1) & mask_) {
            const size_t home = Home(keys_[next]);
            const bool passesHole = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
            if (passesHole) {
                keys_[hole] = keys_[next];
                if constexpr (kValues) values_[hole] = values_[next];
                hole = next;
            }
        }
        keys_[hole] = Key{};
        if constexpr (kValues) values_[hole] = Value{};
        --size_;
        return true;
    }

    // Keeps the room made so far.
    void clear() {
        for (Key& key : keys_) key = Key{};
        for (Value& value : values_) value = Value{};
        size_ = 0;
    }

    void reserve(size_t count) {
        if (Fits(count, keys_.size())) return;
        size_t slots = kMinSlots;
        while (!Fits(count, slots)) slots *= 2;
        Rehash(slots);
    }

    // Visits every entry (in no particular order).
    template <typename Fn>
    void for_each(Fn&& fn) const {
        for (size_t at = 0; at < keys_.size(); ++at)
            if (keys_[at] != Key{}) fn(keys_[at], *const_cast<FlatHashMap*>(this)->ValueAt(at));
    }

private:
    static constexpr size_t kMinSlots = 16;
    // A set keeps no values at all.
    static constexpr bool kValues = !std::is_empty_v<Value>;

    // Up to seven eighths full: the runs stay short enough to probe in a cache line or two, and
    // the table takes 1.1 to 2.3 slots an entry.
    static bool Fits(size_t count, size_t slots) { return count * 8 <= slots * 7; }
    static constexpr size_t kNone = SIZE_MAX;

    // A set's entries have no value to point at: the one empty value serves them all.
    Value* ValueAt(size_t at) {
        if constexpr (kValues) {
            return &values_[at];
        } else {
            static Value none;
            return &none;
        }
    }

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
        if (key == Key{} || keys_.empty()) return kNone;
        for (size_t at = Home(key);; at = (at + 1) & mask_) {
            if (keys_[at] == key) return at;
            if (keys_[at] == Key{}) return kNone;
        }
    }

    void Rehash(size_t slots) {
        // The new arrays, until the swap.
        std::vector<Key> oldKeys(slots);
        std::vector<Value> oldValues(kValues ? slots : 0);
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        mask_ = slots - 1;
        size_ = 0;
        for (size_t from = 0; from < oldKeys.size(); ++from)
            if (oldKeys[from] != Key{}) {
                size_t at = Home(oldKeys[from]);
                while (keys_[at] != Key{}) at = (at + 1) & mask_;
                keys_[at] = oldKeys[from];
                if constexpr (kValues) values_[at] = oldValues[from];
                ++size_;
            }
    }

    // Keys and values in arrays of their own: a four-byte key beside an eight-byte value would
    // pad every slot to sixteen bytes.
    std::vector<Key> keys_;
    std::vector<Value> values_;  // empty for a set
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
