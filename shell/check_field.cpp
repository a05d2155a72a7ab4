/*
 * Hands the check to the rules of one form; with none of the mode flags set, nothing is checked.
 */
#include "shell/check_field.h"

#include "histories/history_checks.h"
#include "photofacts/photo_checks.h"
#include "shell/session.h"
#include "slides/slide_checks.h"

namespace varnolix {

void CheckField(Session& session) {
  const RunFlags& flags = session.ui.flags;
  // Slide edit mode wins over the other flags, while slide entry yields to a history or photo flag
  // set beside it.
  if ((flags.SlideEntryMode && !flags.HistoryEntryMode && !flags.PhotoEntryMode) ||
      flags.SlideEditMode) {
    CheckSlideField(session);
  } else if (flags.HistoryEntryMode) {
    CheckHistoryField(session);
  } else if (flags.PhotoEntryMode) {
    CheckPhotoField(session);
  }
}

}  // namespace varnolix
