/*
 * Converts the 256-byte header record to and from named fields and checks that its counters and
 * roots agree. IndexFile::Open decodes record 1, initialises a header that lacks the signature or
 * rejects one for which Problem() gives a reason, then stamps and encodes it. A decoded header
 * carries its raw record along, so bytes that no field covers survive the rewrite.
 */
#include "index/index_header.h"

#include <cstring>

#include "platform/bytes.h"

namespace varnolix {

namespace {
constexpr std::size_t kLastOpenDate = 0;
constexpr std::size_t kLastOpenTime = 10;
constexpr std::size_t kNextFreeNode = 18;
constexpr std::size_t kFreeListHead = 20;
constexpr std::size_t kRoots = 28;
constexpr std::size_t kSignatureAt = 108;
constexpr std::size_t kCreationDate = 114;
constexpr std::size_t kDateWidth = 10;
constexpr std::size_t kTimeWidth = 8;
// The highest record number an int16 can name; NextFreeNode never passes it.
constexpr int kMaxRecord = 32767;
}  // namespace

IndexHeader IndexHeader::DecodeFrom(std::span<const std::uint8_t> in) {
  IndexHeader h;
  std::memcpy(h.record.data(), in.data(), kRecordLength);
  h.LastOpenDate = GetText(in, kLastOpenDate, kDateWidth);
  h.LastOpenTime = GetText(in, kLastOpenTime, kTimeWidth);
  h.NextFreeNode = GetInt16(in, kNextFreeNode);
  h.FreeListHead = GetInt16(in, kFreeListHead);
  for (std::size_t i = 0; i < kIndexCount; ++i) h.ROOT[i] = GetInt16(in, kRoots + 2 * i);
  for (std::size_t i = 0; i < 3; ++i) {
    // GetInt16 yields a signed value, so word 1, 0xD7D6, arrives as -10282; the cast turns it back
    // into 55254 for the comparison with kSignature.
    h.SignatureWords[i] = static_cast<std::uint16_t>(GetInt16(in, kSignatureAt + 2 * i));
  }
  h.CreationDate = GetText(in, kCreationDate, kDateWidth);
  return h;
}

void IndexHeader::EncodeTo(std::span<std::uint8_t> out) const {
  // The copy must come first: after the puts it would overwrite the current fields with the bytes
  // last decoded.
  std::memcpy(out.data(), record.data(), kRecordLength);
  PutText(out, kLastOpenDate, kDateWidth, LastOpenDate);
  PutText(out, kLastOpenTime, kTimeWidth, LastOpenTime);
  PutInt16(out, kNextFreeNode, NextFreeNode);
  PutInt16(out, kFreeListHead, FreeListHead);
  for (std::size_t i = 0; i < kIndexCount; ++i) PutInt16(out, kRoots + 2 * i, ROOT[i]);
  for (std::size_t i = 0; i < 3; ++i) {
    PutInt16(out, kSignatureAt + 2 * i, static_cast<std::int16_t>(SignatureWords[i]));
  }
  PutText(out, kCreationDate, kDateWidth, CreationDate);
}

void IndexHeader::Initialise(const std::string& today) {
  // Record 1 is the header, so nodes start at 2.
  NextFreeNode = 2;
  FreeListHead = 0;
  CreationDate = today;
  ROOT.fill(0);
  SignatureWords = kSignature;
}

std::optional<std::string> IndexHeader::Problem() const {
  // Checked first because allocated() below relies on this bound. 32767 passes: it means a full
  // file whose last node is record 32766.
  if (NextFreeNode < 2 || NextFreeNode > kMaxRecord) {
    return "next free node " + std::to_string(NextFreeNode) + " is outside 2.." +
           std::to_string(kMaxRecord);
  }
  auto allocated = [&](int r) { return r >= 2 && r < NextFreeNode; };
  if (FreeListHead != 0 && !allocated(FreeListHead)) {
    return "free list head " + std::to_string(FreeListHead) + " is not an allocated record";
  }
  for (int i = 0; i < kIndexCount; ++i) {
    const int root = ROOT[static_cast<std::size_t>(i)];
    if (root == 0) continue;
    if (!allocated(root)) {
      return "root of index " + std::to_string(i + 1) + " is record " + std::to_string(root) +
             ", which is not an allocated node";
    }
    // With NextFreeNode 6 and roots 5, 0, 5, the empty second index is skipped and the third root
    // matches the first, so indexes 1 and 3 are reported.
    for (int k = 0; k < i; ++k) {
      if (ROOT[static_cast<std::size_t>(k)] == root) {
        return "indexes " + std::to_string(k + 1) + " and " + std::to_string(i + 1) +
               " share root record " + std::to_string(root);
      }
    }
  }
  return std::nullopt;
}

}  // namespace varnolix
