#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "records/history_record.h"
#include "records/slide_record.h"
#include "repair/data_set_builder.h"
#include "support/temp_dir.h"

namespace varnolix::testing {

// Damages a data set of at least three slides (the third photographic) and
// one history so that the start-up repair writes every file: a slide filed
// when the run was killed (taken in), a history naming a slide record past
// the slide file's counter (set aside), a slide whose photo link names a
// record past the end of VRNXCAMR.DAT (relinked), and a torn last record
// there (saved beside the files).
inline void DamageEveryFile(const std::filesystem::path& dir) {
  {
    DataSetBuilder b(dir);
    DataSetBuilder::Slide typed;
    typed.title = "FILED WHEN KILLED";
    b.AddSlide(typed, {-1, false});
    HistoryRecord h = b.ReadHistory(2);
    h.SlideRecordNumber = 30;
    b.WriteHistory(2, h);
    SlideRecord s = b.ReadSlide(4);
    ASSERT_EQ(s.Media, 18);
    s.PhotoRecordNumber = 50;
    b.WriteSlide(4, s);
  }
  std::vector<std::uint8_t> photos = ReadBytes(dir / "VRNXCAMR.DAT");
  for (const char c : std::string("TORN BYTES")) photos.push_back(static_cast<std::uint8_t>(c));
  WriteBytes(dir / "VRNXCAMR.DAT", photos);
}

}  // namespace varnolix::testing
