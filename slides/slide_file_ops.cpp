#include "slides/slide_file_ops.h"

#include <algorithm>
#include <limits>

#include "records/slide_number.h"
#include "screen/format.h"
#include "session/session.h"
#include "slides/slide_form.h"

namespace varnolix {
namespace {

std::int16_t ListNumber(const std::string& value) {
  const std::int32_t n = WholeValue(value);
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(
      n, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

std::optional<std::string> NewSlideRefusal(const Session& session) {
  const std::int32_t record = session.CurrentSlideRecord;
  const std::int32_t sequence = session.SlideSequenceCounter;
  if (record > kLastSlideRecord) {
    return "The slide file is full: slide records stop at number " +
           std::to_string(kLastSlideRecord) + ".";
  }
  if (sequence > kLastSlideSequence) {
    return "The slide file is full: slide numbers stop at sequence " +
           std::to_string(kLastSlideSequence) + ".";
  }
  if (record < 2 || sequence < 1) {
    return "VRNXMAIN.DAT header damaged: next record " + std::to_string(record) +
           ", next sequence " + std::to_string(sequence) + ".";
  }
  if (record <= session.slides.RecordCount()) {
    return "VRNXMAIN.DAT already holds record " + std::to_string(record) +
           " that its header gives the next slide.";
  }
  return std::nullopt;
}

SlideRecord SlideFromForm(const Session& session) {
  const auto& v = session.ui.form.FieldValue;
  SlideRecord s = session.slide;
  s.RecordNumber = session.CurrentSlideRecord;
  s.SlideNumber = SlideNumber::Field(session.ui.SlideNumberText);
  s.DateCreated = PadTo(v[slide_field::kDate], 5);
  s.Height = PadTo(v[slide_field::kHeight], 4);
  s.Width = PadTo(v[slide_field::kWidth], 4);
  s.Subject = ListNumber(v[slide_field::kSubject]);
  s.KeyWords = PadTo(UpperCase(v[slide_field::kKeyWords]), 50);
  s.Title = PadTo(UpperCase(v[slide_field::kTitle]), 50);
  s.Media = ListNumber(v[slide_field::kMedia]);
  return s;
}

void WriteSlideFromForm(Session& session) {
  session.slide = SlideFromForm(session);
  session.slides.Write(session.CurrentSlideRecord, session.slide);
}

void AllocateAfterFiling(Session& session) {
  ++session.NextSlideRecord;
  ++session.CurrentSlideRecord;
  ++session.SlideSequenceCounter;
  // The counter never reaches the disk before the record it counts.
  session.SyncBarrier(session.slides);
  DataFileHeader header = session.slides.ReadHeader();
  header.NextRecordNumber = session.CurrentSlideRecord;
  header.NextSlideSequence = session.SlideSequenceCounter;
  session.slides.WriteHeader(header);
}

}  // namespace varnolix
