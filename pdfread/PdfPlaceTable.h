// Tables keyed by where an object stands, for the reader's caches and the
// walks over a document's objects: open addressing in one array, so that a
// look-up is a probe or two and an insertion allocates nothing but, now and
// then, a larger array. Every object of a file passes through them once or
// more, and the file decides how many there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace fm {

// A map from Key to Value; Hash gives 64 bits, the table spreads them.
// Values are default-constructed until set; nothing is ever removed.
template <class Key, class Value, class Hash>
class PdfFlatMap {
 public:
  // The value for key, or nullptr.
  const Value* Find(const Key& key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.used) return nullptr;
      if (slot.key == key) return &slot.value;
    }
  }
  // The value for key, and whether it was added now (default-constructed).
  std::pair<Value*, bool> Insert(const Key& key) {
    if (2 * (size_ + 1) > slots_.size()) Grow(slots_.empty() ? 64 : 2 * slots_.size());
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        slot.used = true;
        slot.key = key;
        ++size_;
        return {&slot.value, true};
      }
      if (slot.key == key) return {&slot.value, false};
    }
  }
  std::size_t Size() const { return size_; }
  // Room for count keys without growing.
  void Reserve(std::size_t count) {
    std::size_t capacity = slots_.empty() ? 64 : slots_.size();
    while (2 * count > capacity) capacity *= 2;
    if (capacity > slots_.size()) Grow(capacity);
  }

 private:
  struct Slot {
    Key key{};
    bool used = false;
    Value value{};
  };
  std::size_t Home(const Key& key) const {
    return static_cast<std::size_t>((Hash()(key) * 0x9E3779B97F4A7C15u) >> shift_) & mask_;
  }
  // capacity: a power of two, larger than now.
  void Grow(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    size_ = 0;
    for (Slot& slot : old) {
      if (!slot.used) continue;
      *Insert(slot.key).first = std::move(slot.value);
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 64;
  std::size_t size_ = 0;
};

// A set of Key, the same way.
template <class Key, class Hash>
class PdfFlatSet {
 public:
  // Whether key was added now (false: it was there).
  bool Insert(const Key& key) { return map_.Insert(key).second; }
  bool Contains(const Key& key) const { return map_.Find(key) != nullptr; }
  std::size_t Size() const { return map_.Size(); }
  void Reserve(std::size_t count) { map_.Reserve(count); }

 private:
  struct Nothing {};
  PdfFlatMap<Key, Nothing, Hash> map_;
};

}  // namespace fm
