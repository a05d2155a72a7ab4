#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varnolix {

// Little-endian integers and blank-padded fixed-width texts inside a record.
// Every accessor takes the field from the record codec's layout table; a
// field that does not lie inside the record is a fault of the caller and
// throws std::out_of_range instead of reading or writing past the record.

// One field of a record layout: where it starts and how many bytes it holds.
struct Field {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t end() const { return offset + width; }
};

// Whether the fields follow one another from byte 0 without gap or overlap
// and together fill exactly length bytes.
template <std::size_t N>
constexpr bool FillsRecord(const std::array<Field, N>& fields, std::size_t length) {
  std::size_t at = 0;
  for (const Field& f : fields) {
    if (f.offset != at || f.width == 0) return false;
    at = f.end();
  }
  return at == length;
}

inline void CheckInside(std::size_t size, Field f) {
  if (f.offset > size || f.width > size - f.offset) {
    throw std::out_of_range("record field at " + std::to_string(f.offset) + " (" +
                            std::to_string(f.width) + " bytes) past a record of " +
                            std::to_string(size) + " bytes");
  }
}

// The 16-bit codec every file layout shares, on two bytes low byte first.
inline std::uint16_t LoadU16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline void StoreU16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v & 0xFF);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::int16_t GetInt16(std::span<const std::uint8_t> record, std::size_t offset) {
  CheckInside(record.size(), {offset, 2});
  return static_cast<std::int16_t>(LoadU16(record.data() + offset));
}

inline std::int32_t GetInt32(std::span<const std::uint8_t> record, std::size_t offset) {
  CheckInside(record.size(), {offset, 4});
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | record[offset + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(v);
}

inline void PutInt16(std::span<std::uint8_t> record, std::size_t offset, std::int16_t value) {
  CheckInside(record.size(), {offset, 2});
  StoreU16(record.data() + offset, static_cast<std::uint16_t>(value));
}

inline void PutInt32(std::span<std::uint8_t> record, std::size_t offset, std::int32_t value) {
  CheckInside(record.size(), {offset, 4});
  auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The full width of a text field, trailing blanks included.
inline std::string GetText(std::span<const std::uint8_t> record, std::size_t offset,
                           std::size_t width) {
  CheckInside(record.size(), {offset, width});
  return std::string(reinterpret_cast<const char*>(record.data() + offset), width);
}

// Stores the text left-aligned, filled out with blanks or cut to the width.
inline void PutText(std::span<std::uint8_t> record, std::size_t offset, std::size_t width,
                    std::string_view text) {
  CheckInside(record.size(), {offset, width});
  for (std::size_t i = 0; i < width; ++i) {
    record[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
  }
}

// The same accessors for a field of a layout table.
inline std::int16_t GetInt16(std::span<const std::uint8_t> r, Field f) {
  return GetInt16(r, f.offset);
}
inline std::int32_t GetInt32(std::span<const std::uint8_t> r, Field f) {
  return GetInt32(r, f.offset);
}
inline std::string GetText(std::span<const std::uint8_t> r, Field f) {
  return GetText(r, f.offset, f.width);
}
inline void PutInt16(std::span<std::uint8_t> r, Field f, std::int16_t v) {
  PutInt16(r, f.offset, v);
}
inline void PutInt32(std::span<std::uint8_t> r, Field f, std::int32_t v) {
  PutInt32(r, f.offset, v);
}
inline void PutText(std::span<std::uint8_t> r, Field f, std::string_view text) {
  PutText(r, f.offset, f.width, text);
}

}  // namespace varnolix
