/*
 * Shared steps of the two deletions: waiting for a confirming key, taking one entry out of an
 * index, and ending the program on a cleared screen. The removal goes through the session's single
 * index request, overwriting what an earlier index call left in it.
 */
#include "utilities/deletion_steps.h"

#include <cctype>

#include "platform/keyboard.h"
#include "session/session.h"

namespace varnolix {

bool WaitForLetter(Ui& ui, char letter) {
  const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (;;) {
    const std::string key = ui.console.WaitKey();
    if (key == keys::kEsc) return false;
    // Only a one-character key can match, so a longer key string that merely begins with the
    // letter is ignored.
    if (key.size() == 1 && (key[0] == upper || key[0] == lower)) return true;
  }
}

bool RemoveIndexEntry(Session& session, std::int16_t ain, const std::string& key,
                      std::int16_t record) {
  IndexRequest& ir = session.ir;
  ir.NKEY = key;
  // Built, not assigned from the literal: g++ 12 reports a false -Wrestrict
  // for the literal here.
  ir.IndexMode = std::string(1, 'D');
  ir.AIN = ain;
  ir.IndexRecNo = record;
  session.CallIndex();
  // False is left to the caller to judge: the slide deletion accepts it for the year entries of a
  // history already marked.
  return ir.LOCATE == 1;
}

void FailAfterClearing(Session& session, const std::string& line) {
  Screen& screen = session.ui.screen();
  screen.Normal();
  screen.Clear();
  session.FailBrokenIndex(line);
}

}  // namespace varnolix
