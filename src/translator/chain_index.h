// The index beside a translator list: every key of a chain to the node nearest
// the chain's head. An open-addressing table (linear probing, at most half
// full) whose slots hold a key's hash beside its node, so that a probe reads a
// node only when the hashes agree. The key of a node is IndexKey(node).
//
// Slots are found by the hash modulo a prime table size: integer keys, which
// hash to themselves, then keep their order in the table (the loop words of a
// text come in rising order, and so fill neighbouring slots), and no stride of
// keys crowds into a few slots.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace vornik {

template <typename Node, typename Key>
class ChainIndex {
 public:
  // The node for key, or nullptr.
  const Node* Find(const Key& key) const {
    return slots_.empty() ? nullptr : slots_[Probe(key, std::hash<Key>{}(key))].node;
  }

  // Enters node under its key. A node already there for that key stays when
  // keepOlder is true and gives way otherwise.
  void Put(const Node& node, bool keepOlder) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const Key key = IndexKey(node);
    const size_t hash = std::hash<Key>{}(key);
    Slot& slot = slots_[Probe(key, hash)];
    if (slot.node == nullptr) {
      slot.hash = hash;
      ++count_;
    } else if (keepOlder) {
      return;
    }
    slot.node = &node;
  }

 private:
  struct Slot {
    size_t hash = 0;
    const Node* node = nullptr;  // null: a free slot
  };

  size_t Next(size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }

  // The slot that holds key, or the free slot where it belongs.
  size_t Probe(const Key& key, size_t hash) const {
    for (size_t i = hash % slots_.size();; i = Next(i)) {
      const Slot& slot = slots_[i];
      if (slot.node == nullptr || (slot.hash == hash && IndexKey(*slot.node) == key)) return i;
    }
  }

  static bool IsPrime(size_t n) {
    for (size_t d = 3; d * d <= n; d += 2) {
      if (n % d == 0) return false;
    }
    return true;
  }

  // About doubles the table: the next odd prime from twice its size, 17 at first.
  void Grow() {
    size_t size = slots_.empty() ? 17 : 2 * slots_.size() + 1;
    while (!IsPrime(size)) size += 2;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    for (const Slot& slot : old) {
      if (slot.node == nullptr) continue;
      size_t i = slot.hash % size;
      while (slots_[i].node != nullptr) i = Next(i);
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;  // an odd prime in size, or empty
  size_t count_ = 0;         // slots in use
};

}  // namespace vornik
