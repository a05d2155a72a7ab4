/*
 * Feeds the paper when lines_ exceeds limit: at 60, 61 lines feed, 60 don't.
 */
#include "platform/print_page.h"

#include "platform/printer.h"

namespace varnolix {

bool PrintPage::FeedWhenPast(Printer& printer, int limit) {
  if (lines_ <= limit) return true;
  const bool fed = printer.FormFeed();
  lines_ = 0;
  return fed;
}

}  // namespace varnolix
