#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace varnolix {

// Little-endian integers and blank-padded fixed-width texts inside a record.
// Every accessor takes the field's offset and width from the record codec's
// layout table; reads and writes never leave the record.

inline std::int16_t GetInt16(std::span<const std::uint8_t> record, std::size_t offset) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(record[offset]) |
                                   static_cast<std::uint16_t>(record[offset + 1]) << 8);
}

inline std::int32_t GetInt32(std::span<const std::uint8_t> record, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | record[offset + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(v);
}

inline void PutInt16(std::span<std::uint8_t> record, std::size_t offset, std::int16_t value) {
  auto v = static_cast<std::uint16_t>(value);
  record[offset] = static_cast<std::uint8_t>(v & 0xFF);
  record[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutInt32(std::span<std::uint8_t> record, std::size_t offset, std::int32_t value) {
  auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The full width of a text field, trailing blanks included.
inline std::string GetText(std::span<const std::uint8_t> record, std::size_t offset,
                           std::size_t width) {
  return std::string(reinterpret_cast<const char*>(record.data() + offset), width);
}

// Stores the text left-aligned, filled out with blanks or cut to the width.
inline void PutText(std::span<std::uint8_t> record, std::size_t offset, std::size_t width,
                    std::string_view text) {
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
  }
}

}  // namespace varnolix
