// The record store hands out the numbers of new records and files each one
// with its flushes in the order a power cut requires; the counters are the
// one piece of code that steps the numbers, for the program and the import.

#include "store/record_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "records/slide_record.h"
#include "store/record_counters.h"
#include "support/fixed_clock.h"
#include "support/recording_file_system.h"
#include "support/temp_dir.h"

namespace varnolix {
namespace {

using testing::FileOp;
using testing::RecordingFileSystem;
using testing::TempDir;

// Builds counters straight from header values, without a store or files. Each pair is the next
// record number and the next slide sequence; the history and photo headers carry 0 in the second
// place.
RecordCounters Counters(std::int32_t slideRecord, std::int32_t sequence,
                        std::int32_t historyRecord = 2, std::int32_t photoRecord = 2) {
  return RecordCounters({slideRecord, sequence}, {historyRecord, 0}, {photoRecord, 0});
}

// The record number goes up by one for every filed slide, here 7 to 8, whatever its sequence. The
// sequence becomes the larger of the counter and the filed sequence plus one: with the counter at
// 12, filing 5 leaves 12 and filing 40 gives 41.
TEST(RecordCounters, AFiledSlideRaisesTheSequencePastItsOwnButNeverLowersIt) {
  struct Case {
    const char* what;
    std::int32_t counter;
    std::int32_t filed;
    std::int32_t after;
  };
  for (const Case& c : {Case{"the next sequence", 12, 12, 13},
                        Case{"a sequence kept from elsewhere, below the counter", 12, 5, 12},
                        Case{"a sequence kept from elsewhere, above the counter", 12, 40, 41}}) {
    SCOPED_TRACE(c.what);
    RecordCounters counters = Counters(7, c.counter);
    counters.SlideFiled(c.filed);
    EXPECT_EQ(counters.NextSlideRecord(), 8);
    EXPECT_EQ(counters.NextSlideSequence(), c.after);
    // The header built for writing must carry the same numbers as the getters, or a reopened store
    // would hand out different ones.
    EXPECT_EQ(counters.SlideHeader().NextRecordNumber, 8);
    EXPECT_EQ(counters.SlideHeader().NextSlideSequence, c.after);
  }
}

// Reserving a sequence at or above the counter moves the counter just past it, so 12 gives 13 and
// 500 gives 501, while 0 and 11 are already behind it. Reserving the last sequence leaves 12,
// because stepping past it would leave a number that every new slide is refused for.
TEST(RecordCounters, AReservedSequenceMovesTheCounterOnlyUpAndOnlyBelowTheLast) {
  struct Case {
    std::int32_t reserved;
    std::int32_t after;
  };
  for (const Case& c :
       {Case{0, 12}, Case{11, 12}, Case{12, 13}, Case{500, 501},
        Case{kLastSlideSequence - 1, kLastSlideSequence}, Case{kLastSlideSequence, 12}}) {
    SCOPED_TRACE(c.reserved);
    RecordCounters counters = Counters(2, 12);
    counters.ReserveSlideSequence(c.reserved);
    EXPECT_EQ(counters.NextSlideSequence(), c.after);
  }
}

TEST(RecordCounters, ANewSlideIsRefusedPastTheLimitsWithImpossibleCountersOrOverAStoredRecord) {
  struct Case {
    std::int32_t record;
    std::int32_t sequence;
    // The next record must be greater than this count. One record in the file allows slide record
    // 2, but five records refuse record 5, since filing there would overwrite a stored one.
    std::int64_t recordsInFile;
    // No value means the slide may be filed; otherwise this is the exact message.
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {2, 1, 1, std::nullopt},
      {kLastSlideRecord, kLastSlideSequence, kLastSlideRecord - 1, std::nullopt},
      {kLastSlideRecord + 1, 1, 1, "The slide file is full: slide records stop at number 32767."},
      {2, kLastSlideSequence + 1, 1,
       "The slide file is full: slide numbers stop at sequence 99999."},
      {1, 1, 1, "VRNXMAIN.DAT header damaged: next record 1, next sequence 1."},
      {2, 0, 1, "VRNXMAIN.DAT header damaged: next record 2, next sequence 0."},
      {5, 3, 5, "VRNXMAIN.DAT already holds record 5 that its header gives the next slide."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.record) + " " + std::to_string(c.sequence));
    // The counter's own sequence is always 1 here, so the refusals about sequences come from the
    // argument.
    EXPECT_EQ(Counters(c.record, 1).NewSlideRefusal(c.sequence, c.recordsInFile), c.refusal);
  }
}

// SkipFiledHistories takes the number of records in the file and raises the counter to at least
// one past it. With 6 records, 3, 6 and 7 all end at 7, while 9 stays.
TEST(RecordCounters, TheNextHistoryGoesAfterTheFileAndStopsAtTheIndexLimit) {
  RecordCounters lagging = Counters(2, 1, 3);
  lagging.SkipFiledHistories(6);
  EXPECT_EQ(lagging.NextHistoryRecord(), 7) << "a header behind the file's end";
  RecordCounters oneBehind = Counters(2, 1, 6);
  oneBehind.SkipFiledHistories(6);
  EXPECT_EQ(oneBehind.NextHistoryRecord(), 7) << "a header naming the file's last record";
  RecordCounters atTheEnd = Counters(2, 1, 7);
  atTheEnd.SkipFiledHistories(6);
  EXPECT_EQ(atTheEnd.NextHistoryRecord(), 7) << "a header right after the file's end";
  RecordCounters ahead = Counters(2, 1, 9);
  ahead.SkipFiledHistories(6);
  EXPECT_EQ(ahead.NextHistoryRecord(), 9) << "a counter past the file's end stays";
  ahead.HistoryFiled();
  EXPECT_EQ(ahead.HistoryHeader().NextRecordNumber, 10);

  // The limit is inclusive: the last indexable record is still accepted and the one after it is
  // refused.
  EXPECT_EQ(Counters(2, 1, kLastIndexableHistoryRecord).HistoryRefusal(), std::nullopt);
  EXPECT_EQ(Counters(2, 1, kLastIndexableHistoryRecord + 1).HistoryRefusal(),
            "VRNXLOG.DAT is full: the index cannot reach a history beyond record 32767.");
}

// The new record is the larger of the counter and the file's record count plus one: counter 4 with
// 3 records gives 4, with 8 records gives 9. No value comes back once that result passes the
// limit.
TEST(RecordCounters, NewPhotoFactsGoAfterTheFileWhenItsHeaderLagsAndNeverPastTheLimit) {
  EXPECT_EQ(Counters(2, 1, 2, 4).NewPhotoRecord(3), 4);
  EXPECT_EQ(Counters(2, 1, 2, 4).NewPhotoRecord(8), 9) << "a header behind the file's end";
  EXPECT_EQ(Counters(2, 1, 2, kLastPhotoRecord).NewPhotoRecord(3), kLastPhotoRecord);
  EXPECT_EQ(Counters(2, 1, 2, kLastPhotoRecord + 1).NewPhotoRecord(3), std::nullopt);
  // The counter alone would allow record 4, but the file already reaches the limit, so the refusal
  // comes from the file's size.
  EXPECT_EQ(Counters(2, 1, 2, 4).NewPhotoRecord(kLastPhotoRecord), std::nullopt);
  RecordCounters counters = Counters(2, 1, 2, 4);
  // The counter moves past the record actually filed, from 4 to 10, rather than up by one to 5.
  counters.PhotoFiled(9);
  EXPECT_EQ(counters.NextPhotoRecord(), 10);
}

// A store on a recording file system, opened on a fresh directory.
struct StoreFixture {
  // Opening the store may touch files too, so the log is cleared and holds only what the test
  // itself causes.
  StoreFixture() : store(dir.path(), clock, files) {
    store.Open();
    files.Clear();
  }

  // Takes its numbers from the store at the moment of the call, so build each slide just before
  // filing it.
  SlideRecord NewSlide() const {
    SlideRecord slide;
    slide.RecordNumber = store.NextSlideRecord();
    // The four fixed zeros suit sequences 1 to 9: sequence 2 gives 89-00002-CA.
    slide.SlideNumber = "89-0000" + std::to_string(store.NextSlideSequence()) + "-CA";
    slide.DateCreated = "03/89";
    slide.Subject = 3;
    slide.Media = 1;
    slide.KeyWords = "BARN";
    slide.Title = "WINTER LIGHT";
    return slide;
  }

  // The ops recorded, as "write NAME" and "sync NAME" in order.
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const FileOp& op : files.Ops()) {
      // Operations of other kinds are dropped, so positions in the result count writes and syncs
      // only.
      if (op.kind == FileOp::Kind::kWrite) steps.push_back("write " + op.file);
      if (op.kind == FileOp::Kind::kSync) steps.push_back("sync " + op.file);
    }
    return steps;
  }

  // Members are built in this order and destroyed in reverse. The store uses the three above it,
  // so it must stay last.
  TempDir dir;
  FixedClock clock{"12-22-2026", "10:30:00"};
  RecordingFileSystem files{dir.path()};
  RecordStore store;
};

// The slide file is flushed before its header is written, because a header reaching the disk first
// could, after a power cut, count a slide whose record is not there.
TEST(RecordStore, FilingASlideWritesItsRecordAndKeysThenFlushesItBeforeTheCounter) {
  StoreFixture f;
  EXPECT_EQ(f.store.FileSlide(f.NewSlide()), 2);
  EXPECT_EQ(f.store.NextSlideRecord(), 3);
  EXPECT_EQ(f.store.NextSlideSequence(), 2);
  // Read back through the slide file, so the header is checked as well as the counters in memory.
  EXPECT_EQ(f.store.Slides().ReadHeader().NextRecordNumber, 3);
  EXPECT_EQ(f.store.Slides().ReadHeader().NextSlideSequence, 2);

  const std::vector<std::string> steps = f.Steps();
  // The record, the index entries, the flush of the slide file, the header,
  // then every file flushed.
  ASSERT_GE(steps.size(), 7u);
  EXPECT_EQ(steps.front(), "write VRNXMAIN.DAT");
  // Ends as the position of the first flush of the slide file, which splits the record and its
  // keys from the header.
  std::size_t barrier = 0;
  while (barrier < steps.size() && steps[barrier] != "sync VRNXMAIN.DAT") ++barrier;
  ASSERT_LT(barrier, steps.size());
  for (std::size_t i = 1; i < barrier; ++i) EXPECT_EQ(steps[i], "write VRNXMAIN.IDX") << i;
  // With the barrier at position 1 the loop above would check nothing and still pass.
  EXPECT_GT(barrier, 1u) << "the slide's index entries come before the barrier";
  EXPECT_EQ(steps[barrier + 1], "write VRNXMAIN.DAT") << "the header after the barrier";
  // Skips the barrier and the header write, leaving the final flushes, with the index last.
  const std::vector<std::string> flushes(steps.begin() + static_cast<long>(barrier) + 2,
                                         steps.end());
  EXPECT_EQ(flushes, (std::vector<std::string>{"sync VRNXMAIN.DAT", "sync VRNXLOG.DAT",
                                               "sync VRNXCAMR.DAT", "sync VRNXMAIN.IDX"}));
}

TEST(RecordStore, WhileADeferredSyncLivesNothingIsFlushedAndAfterItEverythingIsAgain) {
  StoreFixture f;
  {
    // Must be a named object: a temporary would be destroyed at the end of this statement and
    // flushing would resume at once.
    const RecordStore::DeferredSync deferred(f.store);
    f.store.FileSlide(f.NewSlide());
    f.store.SyncAll();
    f.store.SyncBarrier(DataKind::kHistories);
    // Searching backwards from position 0 can match only at the start, so this tests for a "sync"
    // prefix.
    for (const std::string& step : f.Steps()) EXPECT_EQ(step.rfind("sync", 0), std::string::npos);
    EXPECT_EQ(f.store.NextSlideRecord(), 3) << "the numbers are handed out all the same";
  }
  // Drops the steps from the deferred part, so the counts below belong to the second slide alone.
  f.files.Clear();
  f.store.FileSlide(f.NewSlide());
  const std::vector<std::string> steps = f.Steps();
  // One flush is the barrier before the header, the other is part of the final flush of every
  // file.
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "sync VRNXMAIN.DAT"), 2);
  EXPECT_EQ(steps.back(), "sync VRNXMAIN.IDX");
}

TEST(RecordStore, TheTestHeaderWritersSetTheHeaderOnDiskAndTheCountersWithIt) {
  StoreFixture f;
  f.store.WriteSlideHeader({9, 40});
  f.store.WriteHistoryHeader({5, 0});
  f.store.WritePhotoHeader({7, 0});
  EXPECT_EQ(f.store.NextSlideRecord(), 9);
  EXPECT_EQ(f.store.NextSlideSequence(), 40);
  EXPECT_EQ(f.store.NextHistoryRecord(), 5);
  EXPECT_EQ(f.store.NextPhotoRecord(), 7);
  f.store.Close();
  // A second store has no counters from the first, so its numbers must come from the headers on
  // disk. They are taken as written, although this test filed no records.
  RecordStore reopened(f.dir.path(), f.clock, f.files);
  reopened.Open();
  EXPECT_EQ(reopened.NextSlideRecord(), 9);
  EXPECT_EQ(reopened.NextSlideSequence(), 40);
  EXPECT_EQ(reopened.NextHistoryRecord(), 5);
  EXPECT_EQ(reopened.NextPhotoRecord(), 7);
  reopened.Close();
}

}  // namespace
}  // namespace varnolix
