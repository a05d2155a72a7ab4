/*
 * Length alone admits a whole number; anything shorter needs a nonzero NumericValue.
 */
#include "store/slide_lookup.h"

#include "records/slide_number.h"
#include "screen/format.h"

namespace varnolix {

bool CanNameASlide(const std::string& typed) {
  return typed.size() >= kSlideNumberWidth || NumericValue(typed) != 0;
}

}  // namespace varnolix
