#pragma once

#include <cstdint>
#include <string>

namespace varnolix {

// Values of IndexStatus.
inline constexpr std::int16_t kIndexStatusDone = 0;
inline constexpr std::int16_t kIndexStatusUnknownMode = 2;
// "I" or "D" refused before anything was written: AIN outside 1..16, a key
// text over kMaxKeyText characters, or IndexRecNo outside 1..32767. "F", "L",
// "N", "P" and "G" report an AIN outside 1..16 the same way.
inline constexpr std::int16_t kIndexStatusRefused = 3;
// "I" refused before anything was written: the insertion could need more node
// records than the file has left, or a twelfth tree level.
inline constexpr std::int16_t kIndexStatusFull = 4;

// The longest key text the engine stores: a node can then always be split
// into two halves that fit.
inline constexpr std::size_t kMaxKeyText = 75;

// The calling block of the index engine. Callers fill the fields a request
// uses, call IndexEngine::Perform, and read the results from the same block.
struct IndexRequest {
  std::string IndexMode;        // "O", "C", "F", "L", "N", "P", "G", "I", "D"
  std::int16_t AIN = 0;         // index number 1..16
  std::string IKEY;             // search text of "G"
  std::string NKEY;             // key text of "I" and "D"
  std::int16_t IndexRecNo = 0;  // in for "I", "D"; out for "F", "L", "N", "P", "G"
  std::string KEY;              // key text reached by "F", "L", "N", "P", "G"
  std::int16_t LOCATE = 0;      // 1 or 0, meaning per request
  std::int16_t IndexStatus = 0;
  std::int16_t MULTKEY = 1;  // 1 = duplicate-key mode (keys carry the record number)
};

}  // namespace varnolix
