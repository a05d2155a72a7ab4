/*
 * Finds a slide's record number from typed text by its sequence alone.
 */
#include "filing/slide_lookup.h"

#include "index/key_catalogue.h"
#include "records/slide_number.h"
#include "screen/format.h"
#include "session/session.h"

namespace varnolix {

bool CanNameASlide(const std::string& typed) {
  return typed.size() >= kSlideNumberWidth || NumericValue(typed) != 0;
}

std::optional<std::int16_t> FindSlideRecord(Session& session, const std::string& typed) {
  const std::string sequence = SlideNumber::TypedSequence(typed);
  IndexRequest& ir = session.ir;
  ir.IndexMode = "G";
  ir.AIN = kSlideSequenceIndex;
  ir.IKEY = sequence;
  session.CallIndex();
  // The key handed back must equal the one asked for; otherwise IndexRecNo belongs to no matching
  // entry.
  if (ir.KEY != sequence) return std::nullopt;
  return ir.IndexRecNo;
}

}  // namespace varnolix
