/*
 * Numbers names in the order they are added, using an open-addressed table with linear probing
 * over a power-of-two slot array that is kept at most half full. Each slot holds a name's number
 * and the top 32 bits of its hash as a tag, so most mismatches are rejected without comparing
 * text. Add and Find both go through SlotOf, which returns the matching slot or the free slot
 * where the name would go.
 */
#include "check/name_table.h"

#include <chrono>

#include "runtime/ascii.h"

namespace check {

NameTable::NameTable(std::size_t most, Case letter_case) : any_case_(letter_case == Case::kAny) {
  // Names come from whoever sends: a seed of each run's own keeps them
  // from being chosen to fall on one slot.
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed_ = now ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this));
  names_.reserve(most);
  MakeRoom(most);
}

void NameTable::MakeRoom(std::size_t names) {
  std::size_t slots = 16;
  while (slots < 2 * names) slots *= 2;
  // The table never shrinks; a rebuild reinserts every name at the slot its hash gives.
  if (slots <= slots_.size()) return;
  slots_.assign(slots, {kFree, 0});
  for (std::size_t number = 0; number < names_.size(); ++number) {
    const std::uint64_t hash = Hash(names_[number]);
    std::size_t slot = static_cast<std::size_t>(hash) & (slots_.size() - 1);
    while (slots_[slot].number != kFree) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = {static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(hash >> 32U)};
  }
}

std::uint64_t NameTable::Hash(std::string_view name) const {
  std::uint64_t hash = seed_ ^ 14695981039346656037ULL;  // FNV-1a
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(any_case_ ? runtime::AsciiLower(c) : c);
    hash *= 1099511628211ULL;
  }
  // Every bit of the hash into the few the slot takes, and into the tag.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  return hash;
}

std::size_t NameTable::SlotOf(std::string_view name, std::uint64_t hash) const {
  const auto tag = static_cast<std::uint32_t>(hash >> 32U);
  std::size_t slot = static_cast<std::size_t>(hash) & (slots_.size() - 1);
  // The probe always ends, because at least half the slots stay free.
  for (; slots_[slot].number != kFree; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot].tag == tag && Same(names_[slots_[slot].number], name)) break;
  }
  return slot;
}

bool NameTable::Same(std::string_view a, std::string_view b) const {
  return any_case_ ? runtime::EqualsIgnoringAsciiCase(a, b) : a == b;
}

std::size_t NameTable::Add(std::string_view name) {
  const std::uint64_t hash = Hash(name);
  const std::size_t slot = SlotOf(name, hash);
  // A name that is already present keeps its first number.
  if (slots_[slot].number != kFree) return slots_[slot].number;
  names_.push_back(name);
  // Crossing half load, as with the 17th name in 32 slots, rebuilds the table to 64 slots, and the
  // rebuild places the new name too.
  if (2 * names_.size() > slots_.size()) {
    MakeRoom(names_.size());  // and its slot is made there
  } else {
    slots_[slot] = {static_cast<std::uint32_t>(names_.size() - 1), static_cast<std::uint32_t>(hash >> 32U)};
  }
  return names_.size() - 1;
}

std::optional<std::size_t> NameTable::Find(std::string_view name) const {
  const std::size_t slot = SlotOf(name, Hash(name));
  if (slots_[slot].number == kFree) return std::nullopt;
  return slots_[slot].number;
}

}  // namespace check
