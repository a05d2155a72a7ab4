#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/photo_facts_record.h"

namespace varnolix {

class Session;

// The operations on VRNXCAMR.DAT that keep a photo-facts record, its slide's
// PhotoRecordNumber and its index 14 entry in step.

// The highest record number an index entry can carry.
inline constexpr std::int32_t kLastPhotoRecord = 32767;

enum class PhotoFiling {
  kFiled,
  kFileFull,   // the next record number would pass kLastPhotoRecord; nothing written
  kIndexFull,  // the index file has no room for the key; nothing written
};

// The record number new photo facts go to (see FileNewPhotoFacts), given
// NextPhotoRecord and the whole records the file holds; nullopt when it would
// pass kLastPhotoRecord.
std::optional<std::int32_t> NewPhotoRecordNumber(std::int32_t nextPhotoRecord,
                                                 std::int64_t recordsInFile);

// Makes photo the record of new photo facts at record, for the slide in
// record slideRecord whose slide number is slideNumber.
void FillNewPhotoRecord(PhotoFactsRecord& photo, std::int32_t record, std::int32_t slideRecord,
                        const std::string& slideNumber, const PhotoFacts& facts);

// Loads record n into the photo buffer (a number outside the file is a
// FatalError).
void ReadPhotoFacts(Session& session, std::int32_t n);

// Files new photo facts for the slide in record slideRecord, whose slide
// number is slideNumber: the record (left in the photo buffer) goes to the
// next record number, the slide's PhotoRecordNumber names it (in the slide
// buffer too when it holds that slide), index 14 gets the slide's sequence
// with it, and the header is raised past it; then everything is flushed.
//
// The record number is NextPhotoRecord, except that a header lagging behind
// the file (a run that ended between writing a record and its header) never
// makes a new record overwrite one that is there: the next record after the
// file's end is taken then. Both limits are tested before anything is written.
PhotoFiling FileNewPhotoFacts(Session& session, std::int32_t slideRecord,
                              const std::string& slideNumber, const PhotoFacts& facts);

// Rewrites the facts of the record in the photo buffer, which was read from
// record photoRecord; its record number, slide record and slide number stay.
// Then everything is flushed.
void RewritePhotoFacts(Session& session, std::int32_t photoRecord, const PhotoFacts& facts);

// Whether the facts differ from those of the record in the photo buffer.
bool PhotoFactsChanged(const Session& session, const PhotoFacts& facts);

// Gives record photoRecord the slide's new slide number (its year or subject
// changed), through the photo buffer. The caller flushes at the end of its edit.
void SetPhotoSlideNumber(Session& session, std::int32_t photoRecord,
                         const std::string& slideNumber);

// Removes the index 14 entry (slideSequence, photoRecord), then marks record
// photoRecord deleted (RecordNumber 0) through the photo buffer. When index 14
// holds no such entry: with a failLine the program ends as a broken index
// with that line and the record is left as it is; without one the record is
// marked all the same. The slide's link is the caller's business, and so is
// the flush at the end of its edit or deletion.
void MarkPhotoFactsDeleted(Session& session, std::int32_t photoRecord,
                           const std::string& slideSequence,
                           const std::optional<std::string>& failLine);

}  // namespace varnolix
