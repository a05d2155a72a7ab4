/*
 * Runs session starts against real files in a test folder and compares the bytes on disk with what
 * each start should leave. Files are read only after ShutDown; to test a later start, a test first
 * rewrites the files, then calls Reopen. Together the tests fix when a header is written afresh:
 * when the file is new, or, for the index, when its signature is wrong.
 */
#include <gtest/gtest.h>

#include "platform/bytes.h"
#include "support/session_fixture.h"

namespace varnolix {
namespace {

using testing::RecordBytes;
using testing::SessionFixture;

// The range is not checked, so offset + width must lie within r.
std::string Text(const std::vector<std::uint8_t>& r, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(r.data() + offset), width);
}

TEST(StartUp, FirstRunCreatesTheFourFilesWithTheirHeaders) {
  SessionFixture f;
  Session& s = f.session();
  s.ShutDown();

  auto idx = f.Bytes("VRNXMAIN.IDX");
  // An ASSERT, because the reads below go up to byte 123 and a shorter file would be read past its
  // end.
  ASSERT_EQ(idx.size(), 256u);
  EXPECT_EQ(Text(idx, 0, 10), "12-22-2026");
  EXPECT_EQ(Text(idx, 10, 8), "10:30:00");
  EXPECT_EQ(GetInt16(idx, 18), 2);  // NextFreeNode
  EXPECT_EQ(GetInt16(idx, 20), 0);  // FreeListHead
  // The sixteen root words fill bytes 28 to 59, two bytes each, and 0 marks an empty tree.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(GetInt16(idx, 28 + 2 * static_cast<std::size_t>(i)), 0);
  EXPECT_EQ(static_cast<std::uint16_t>(GetInt16(idx, 108)), 0xD7D6);
  EXPECT_EQ(static_cast<std::uint16_t>(GetInt16(idx, 110)), 0xC9A8);
  EXPECT_EQ(static_cast<std::uint16_t>(GetInt16(idx, 112)), 0xC5F2);
  EXPECT_EQ(Text(idx, 114, 10), "12-22-2026");

  auto slides = f.Bytes("VRNXMAIN.DAT");
  ASSERT_EQ(slides.size(), 136u);
  EXPECT_EQ(GetInt32(slides, 0), 2);
  EXPECT_EQ(GetInt32(slides, 4), 1);
  auto histories = f.Bytes("VRNXLOG.DAT");
  ASSERT_EQ(histories.size(), 188u);
  EXPECT_EQ(GetInt32(histories, 0), 2);
  auto photos = f.Bytes("VRNXCAMR.DAT");
  ASSERT_EQ(photos.size(), 372u);
  EXPECT_EQ(GetInt32(photos, 0), 2);

  EXPECT_EQ(s.store.NextSlideRecord(), 2);
  // Asked twice because reading the next number must not use it up.
  EXPECT_EQ(s.store.NextSlideRecord(), 2);
  EXPECT_EQ(s.store.NextSlideSequence(), 1);
  EXPECT_EQ(s.store.NextHistoryRecord(), 2);
  EXPECT_EQ(s.store.NextPhotoRecord(), 2);
}

TEST(StartUp, ALaterRunKeepsTheCountersAndChangesOnlyTheOpenDateAndTime) {
  SessionFixture f;
  f.session().ShutDown();
  // Counters as a long-used file would hold them.
  auto slides = f.Bytes("VRNXMAIN.DAT");
  PutInt32(slides, 0, 41);
  PutInt32(slides, 4, 40);
  // Three records of 136 bytes, far fewer than the counter of 41 suggests: the start must keep the
  // counter, not work it out from the length.
  slides.resize(136 * 3, 0x55);
  testing::WriteBytes(f.dir / "VRNXMAIN.DAT", slides);
  auto histories = f.Bytes("VRNXLOG.DAT");
  PutInt32(histories, 0, 9);
  testing::WriteBytes(f.dir / "VRNXLOG.DAT", histories);
  auto idxBefore = f.Bytes("VRNXMAIN.IDX");

  f.clock.Set("01-02-2027", "08:00:01");
  f.Reopen();
  Session& s = f.session();
  EXPECT_EQ(s.store.NextSlideRecord(), 41);
  EXPECT_EQ(s.store.NextSlideRecord(), 41);
  EXPECT_EQ(s.store.NextSlideSequence(), 40);
  EXPECT_EQ(s.store.NextHistoryRecord(), 9);
  EXPECT_EQ(s.store.NextPhotoRecord(), 2);
  s.ShutDown();

  EXPECT_EQ(f.Bytes("VRNXMAIN.DAT"), slides);
  EXPECT_EQ(f.Bytes("VRNXLOG.DAT"), histories);
  auto idxAfter = f.Bytes("VRNXMAIN.IDX");
  ASSERT_EQ(idxAfter.size(), idxBefore.size());
  EXPECT_EQ(Text(idxAfter, 0, 18), "01-02-202708:00:01");
  // Bytes 0 to 17 hold the date and time of opening; everything after them stays, including the
  // date at 114.
  for (std::size_t i = 18; i < idxAfter.size(); ++i) {
    EXPECT_EQ(idxAfter[i], idxBefore[i]) << "byte " << i;
  }
}

TEST(StartUp, AWrongSignatureWordReinitialisesTheIndexHeader) {
  SessionFixture f;
  f.session().ShutDown();
  auto idx = f.Bytes("VRNXMAIN.IDX");
  PutInt16(idx, 18, 77);  // NextFreeNode as a damaged header might hold it
  PutInt16(idx, 30, 5);   // ROOT(2)
  // One flipped bit in one of the three words is enough to have the header written again.
  idx[112] ^= 0x01;       // the third signature word only
  testing::WriteBytes(f.dir / "VRNXMAIN.IDX", idx);

  f.clock.Set("03-04-2027", "09:09:09");
  f.Reopen();
  f.session().ShutDown();
  auto after = f.Bytes("VRNXMAIN.IDX");
  EXPECT_EQ(GetInt16(after, 18), 2);
  EXPECT_EQ(GetInt16(after, 30), 0);
  EXPECT_EQ(static_cast<std::uint16_t>(GetInt16(after, 112)), 0xC5F2);
  // The date at 114 is now that of the start that rewrote the header.
  EXPECT_EQ(Text(after, 114, 10), "03-04-2027");
}

TEST(StartUp, AnExistingDataFileOfAnyLengthKeepsItsHeader) {
  SessionFixture f(false);
  // A history file cut short in its first record is not treated as empty.
  std::vector<std::uint8_t> shortFile(100, 0x07);
  // 100 bytes is less than one 188-byte record, yet the file must come back byte for byte.
  testing::WriteBytes(f.dir / "VRNXLOG.DAT", shortFile);
  f.Reopen();
  f.session().ShutDown();
  EXPECT_EQ(f.Bytes("VRNXLOG.DAT"), shortFile);
}

}  // namespace
}  // namespace varnolix
