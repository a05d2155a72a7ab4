// The three edits a recall display offers (a slide, a history, photo facts)
// file nothing when F comes at once or Esc ends the form: every byte of all
// four data files stays as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "histories/history_edit_set.h"
#include "photofacts/photo_edit_set.h"
#include "slides/slide_edit_set.h"

namespace varnolix {
namespace {

using namespace testing;

using FourFiles = std::vector<std::vector<std::uint8_t>>;

// A template, so a fixture of any type will do if it has a Bytes method taking a file name.
template <typename Fixture>
FourFiles FilesOf(const Fixture& f) {
  // The order must match the names array in the test, which pairs bytes with file names by
  // position.
  return {f.Bytes("VRNXMAIN.IDX"), f.Bytes("VRNXMAIN.DAT"), f.Bytes("VRNXLOG.DAT"),
          f.Bytes("VRNXCAMR.DAT")};
}

// The files before and after one edit.
struct BeforeAndAfter {
  FourFiles before;
  FourFiles after;
};

// The F is queued before Edit runs, because the edit takes its input from the script. The empty
// keyboard afterwards shows that the F was used.
BeforeAndAfter SlideEditFAtOnce() {
  EditSet e;
  BeforeAndAfter files{FilesOf(e.f), {}};
  e.f.keyboard.Type("F");
  e.Edit(2);
  EXPECT_EQ(e.Exit(), SlideEdited::kGoOn);
  EXPECT_TRUE(e.f.keyboard.Empty());
  files.after = FilesOf(e.f);
  return files;
}

// The typed 0590 gives the form a change to drop when Esc comes. The exit differs as well:
// kBackToMenu here, kGoOn after F.
BeforeAndAfter SlideEditEscAfterAChange() {
  EditSet e;
  BeforeAndAfter files{FilesOf(e.f), {}};
  e.f.keyboard.Press(keys::kHome);
  e.f.keyboard.Type("0590");
  e.f.keyboard.Press(keys::kEsc);
  e.Edit(2);
  EXPECT_EQ(e.Exit(), SlideEdited::kBackToMenu);
  files.after = FilesOf(e.f);
  return files;
}

BeforeAndAfter HistoryEditFAtOnce() {
  HistoryEditSet e;
  BeforeAndAfter files{FilesOf(e.f), {}};
  e.f.keyboard.Type("F");
  e.Edit(3);
  files.after = FilesOf(e.f);
  return files;
}

// The typed 010290 is still unfiled when Esc comes, so writing it anywhere would show in the
// second set of bytes.
BeforeAndAfter HistoryEditEscAfterAChange() {
  HistoryEditSet e;
  BeforeAndAfter files{FilesOf(e.f), {}};
  ToEventDate(e.f);
  e.f.keyboard.Type("010290");
  e.f.keyboard.Press(keys::kEsc);
  e.Edit(2);
  files.after = FilesOf(e.f);
  return files;
}

BeforeAndAfter PhotoEditFAtOnce() {
  PhotoFixture f;
  // The set must be on file before the first bytes are read, or filing it would itself count as a
  // change.
  EXPECT_TRUE(FilePhotoEditingSet(f));
  BeforeAndAfter files{FilesOf(f), {}};
  f.Run({"1", keys::kEnter, "F", keys::kEsc});
  EXPECT_TRUE(f.keyboard.Empty());
  files.after = FilesOf(f);
  return files;
}

BeforeAndAfter PhotoEditEscAfterAChange() {
  PhotoFixture f;
  EXPECT_TRUE(FilePhotoEditingSet(f));
  BeforeAndAfter files{FilesOf(f), {}};
  f.Run({"1", keys::kEnter, keys::kUp, "changed", keys::kEnter, keys::kEsc});
  EXPECT_TRUE(f.keyboard.Empty()) << "Esc on the edit form returns to the menu";
  files.after = FilesOf(f);
  return files;
}

// Each case is a plain function that builds its own fixture, so the cases do not depend on their
// order.
TEST(EditLeavesFiles, FAtOnceOrEscFilesNothingInAnyOfTheFourFiles) {
  struct Case {
    const char* what;
    BeforeAndAfter (*edit)();
  };
  const Case cases[] = {
      {"slide, F at once", SlideEditFAtOnce},
      {"slide, Esc after the date was changed", SlideEditEscAfterAChange},
      {"history, F at once", HistoryEditFAtOnce},
      {"history, Esc after the event date was changed", HistoryEditEscAfterAChange},
      {"photo facts, F at once", PhotoEditFAtOnce},
      {"photo facts, Esc after the comment was changed", PhotoEditEscAfterAChange},
  };
  const char* const names[] = {"VRNXMAIN.IDX", "VRNXMAIN.DAT", "VRNXLOG.DAT", "VRNXCAMR.DAT"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BeforeAndAfter files = c.edit();
    // The loop below indexes both lists by position in names, so a wrong count has to stop the
    // test here.
    ASSERT_EQ(files.before.size(), std::size(names));
    ASSERT_EQ(files.after.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
      // Two empty reads would compare equal, so the next check means something only when there
      // were bytes to begin with.
      EXPECT_FALSE(files.before[i].empty()) << names[i] << " holds at least its header";
      // Comparing inside EXPECT_TRUE makes a failure name the file instead of printing its bytes.
      EXPECT_TRUE(files.after[i] == files.before[i]) << names[i] << " changed";
    }
  }
}

}  // namespace
}  // namespace varnolix
