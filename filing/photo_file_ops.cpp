/*
 * Keeps a photo-facts record, its slide's link and its index entry in agreement. Filing tests its
 * limits first, then writes record, link and index entry, and raises the file's counter last;
 * deletion takes the index entry away before it marks the record. The functions share the
 * session's photo buffer and index request, so each call replaces what an earlier one left there.
 * RewritePhotoFacts and PhotoFactsChanged read nothing themselves and need the right record in the
 * buffer beforehand.
 */
#include "filing/photo_file_ops.h"

#include <algorithm>

#include "index/key_catalogue.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "session/session.h"

namespace varnolix {

void ReadPhotoFacts(Session& session, std::int32_t n) {
  session.photo = session.photos.Read(n);
}

std::optional<std::int32_t> NewPhotoRecordNumber(std::int32_t nextPhotoRecord,
                                                 std::int64_t recordsInFile) {
  // The larger candidate wins: counter 5 with 7 records gives 8, counter 5 with 3 records gives 5.
  // The sum is made in 64 bits, so the limit is tested before the value is narrowed.
  const std::int64_t n = std::max<std::int64_t>(nextPhotoRecord, recordsInFile + 1);
  if (n > kLastPhotoRecord) return std::nullopt;
  return static_cast<std::int32_t>(n);
}

void FillNewPhotoRecord(PhotoFactsRecord& photo, std::int32_t record, std::int32_t slideRecord,
                        const std::string& slideNumber, const PhotoFacts& facts) {
  photo.RecordNumber = record;
  photo.SlideRecordNumber = slideRecord;
  photo.SlideNumber = slideNumber;
  photo.Facts = facts;
}

PhotoFiling FileNewPhotoFacts(Session& session, std::int32_t slideRecord,
                              const std::string& slideNumber, const PhotoFacts& facts) {
  const std::optional<std::int32_t> number =
      NewPhotoRecordNumber(session.NextPhotoRecord, session.photos.RecordCount());
  if (!number) return PhotoFiling::kFileFull;
  // Asked before the first write, because a full index found later would leave a record and a link
  // without their entry.
  if (!session.index.HasRoomFor(1)) return PhotoFiling::kIndexFull;
  const std::int32_t record = *number;

  // Read first: a slide record that is not in the file stops everything
  // before a byte is written.
  SlideRecord slide = session.slides.Read(slideRecord);

  PhotoFactsRecord& photo = session.photo;
  FillNewPhotoRecord(photo, record, slideRecord, slideNumber, facts);
  session.photos.Write(record, photo);

  slide.PhotoRecordNumber = record;
  session.slides.Write(slideRecord, slide);
  // The slide was changed in a local copy; without this a later write of the slide buffer would
  // put the old link back.
  if (session.slide.RecordNumber == slideRecord) session.slide.PhotoRecordNumber = record;

  IndexRequest& ir = session.ir;
  ir.IndexMode = "I";
  ir.AIN = kPhotoSlideIndex;
  ir.NKEY = PhotoSlideKey(PhotoKeyFieldsOf(slideNumber));
  // The cast loses nothing, since NewPhotoRecordNumber gives at most 32767.
  ir.IndexRecNo = static_cast<std::int16_t>(record);
  session.CallIndex();
  if (ir.IndexStatus != kIndexStatusDone) session.FailBrokenIndex(AddFailLine(kPhotoSlideIndex));

  // The counter never reaches the disk before the record it counts and the
  // slide's link to it: below the counter, photo facts are taken as filed.
  session.SyncBarrier(session.photos);
  session.SyncBarrier(session.slides);
  // After record 32767 the counter stands at 32768, and the next filing is answered with
  // kFileFull.
  session.NextPhotoRecord = record + 1;
  DataFileHeader header;
  header.NextRecordNumber = session.NextPhotoRecord;
  session.photos.WriteHeader(header);
  session.SyncAll();
  return PhotoFiling::kFiled;
}

void RewritePhotoFacts(Session& session, std::int32_t photoRecord, const PhotoFacts& facts) {
  // Only the facts are replaced, so a buffer holding another record would carry that record's
  // number and slide into photoRecord.
  session.photo.Facts = facts;
  session.photos.Write(photoRecord, session.photo);
  session.SyncAll();
}

bool PhotoFactsChanged(const Session& session, const PhotoFacts& facts) {
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const std::size_t width = PhotoFactsRecord::kFacts[i].width;
    // Both sides are padded to the field's width, so a difference in trailing blanks alone is no
    // change.
    if (PadTo(facts[i], width) != PadTo(session.photo.Facts[i], width)) return true;
  }
  return false;
}

void SetPhotoSlideNumber(Session& session, std::int32_t photoRecord,
                         const std::string& slideNumber) {
  ReadPhotoFacts(session, photoRecord);
  session.photo.SlideNumber = slideNumber;
  session.photos.Write(photoRecord, session.photo);
}

void MarkPhotoFactsDeleted(Session& session, std::int32_t photoRecord,
                           const std::string& slideSequence,
                           const std::optional<std::string>& failLine) {
  // Read first: a link that points outside the file stops everything before
  // the index is touched.
  session.photo = session.photos.Read(photoRecord);

  IndexRequest& ir = session.ir;
  // The request is shared, and a LOCATE left from an earlier call would pass for a removed entry.
  // It also stays 0 when the call below is skipped.
  ir.LOCATE = 0;
  // A number an index entry cannot carry has no entry to remove.
  if (photoRecord >= 1 && photoRecord <= kLastPhotoRecord) {
    ir.IndexMode = "D";
    ir.AIN = kPhotoSlideIndex;
    ir.NKEY = slideSequence;
    ir.IndexRecNo = static_cast<std::int16_t>(photoRecord);
    session.CallIndex();
  }
  if (ir.LOCATE == 0 && failLine) session.FailBrokenIndex(*failLine);

  session.photo.RecordNumber = 0;
  session.photos.Write(photoRecord, session.photo);
}

}  // namespace varnolix
