// Machine names told apart in any letter case, as Windows sends its own in
// capitals, or byte for byte, as the log keeps each sender's: a table of a
// few bytes a name that copies none, as a fleet's names are many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace check {

class NameTable {
 public:
  enum class Case { kAny, kExact };

  // Room for most names, made larger as needed; the names must outlive
  // the table.
  explicit NameTable(std::size_t most, Case letter_case = Case::kAny);

  // The number of the name added first that name equals (in any letter
  // case, or exactly): name's own, counting from 0, where it is the first.
  std::size_t Add(std::string_view name);
  std::optional<std::size_t> Find(std::string_view name) const;
  std::size_t Size() const { return names_.size(); }

 private:
  // A name's number, and bits of its hash that tell most other names
  // apart without reading them.
  struct Slot {
    std::uint32_t number;
    std::uint32_t tag;
  };

  // Slots for names, each put in its own.
  void MakeRoom(std::size_t names);
  std::uint64_t Hash(std::string_view name) const;
  // The slot that holds name, or the free one where it would go.
  std::size_t SlotOf(std::string_view name, std::uint64_t hash) const;
  bool Same(std::string_view a, std::string_view b) const;

  static constexpr std::uint32_t kFree = UINT32_MAX;
  std::vector<std::string_view> names_;
  std::vector<Slot> slots_;  // number kFree where free; at most half taken
  std::uint64_t seed_ = 0;
  bool any_case_;
};

}  // namespace check
