/*
 * Plays whole sessions of history entry, from the menu through the form and back, and checks
 * screens, bells, stored records and the file header. Keys queues input and returns a position;
 * after the run, ScreenAt gives the screen shown at that position. Entry starts either from the
 * main menu, where the slide number is typed and confirmed, or from a slide just filed, where the
 * number is fixed and the slide is already in the buffer. The result tells the caller whether the
 * user left by the menu's last item or by N. Every test ends its script with the keys that leave
 * the flow.
 */
#include "histories/history_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_test_support.h"
#include "platform/bytes.h"
#include "screen/format.h"

namespace varnolix {
namespace {

using testing::CellsColoured;
using testing::HistoryFacts;
using testing::HistoryFixture;
using testing::HistoryForm;

const std::string kEnter = keys::kEnter;
const std::string kEsc = keys::kEsc;

struct EntryFixture : HistoryFixture {
  EntryFixture() {
    AddSlide("89-00007-AB", 1, 2, "RED BARN");      // record 2
    AddSlide("89-00012-CA", 3, 1, "WINTER LIGHT");  // record 3
    // The slide just added must not be taken for the one typed on the form, so the buffer is
    // emptied.
    session().slide = SlideRecord{};
    display.ResetBells();
  }

  // Entry from the main menu, which carries no slide number in; true when
  // it was left by the menu's last item.
  bool Run() { return EnterHistories(session(), false, {}); }

  HistoryRecord History(std::size_t record) const {
    return HistoryRecord::DecodeFrom(HistoryBytes(record));
  }
  // The first four bytes hold the number of the next record to write: with one history, in record
  // 2, they read 3.
  std::int32_t Header() const { return GetInt32(Bytes("VRNXLOG.DAT"), 0); }
  // The header record is subtracted, so a file without histories gives 0. The header has to be
  // there, since the subtraction is unsigned.
  std::size_t HistoriesInFile() const { return Bytes("VRNXLOG.DAT").size() / 188 - 1; }
};

// The heading on row 3 tells the menu from the form.
bool ShowsMenu(const Screen& s) {
  return testing::TrimmedRow(s, 3).find("HISTORY ENTRY MENU") != std::string::npos;
}

std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// Where the user types, by field: the cursor stands on the field's first cell.
std::pair<int, int> Cursor(const Screen& s) {
  return {s.CursorRow(), s.CursorCol()};
}
const std::pair<int, int> kSlideNumberCell{2, 54};
const std::pair<int, int> kPlaceCell{6, 15};
const std::pair<int, int> kStreetCell{8, 19};
const std::pair<int, int> kCityCell{8, 54};
const std::pair<int, int> kZipCell{10, 33};
const std::pair<int, int> kCommandCell{22, 46};

TEST(HistoryEntry, ASaleFiledWithNOpensAnEmptySaleFormAndAnAmountOfZeroIsStoredBlank) {
  EntryFixture f;
  HistoryFacts facts;
  facts.amount = "0";
  f.Keys({"C"});
  // N files the sale and opens another form of the same kind, which is the screen looked at below.
  const std::size_t next = f.Keys(HistoryForm("12", facts, "N"));
  // The first Esc leaves the empty form, the second the menu.
  f.Keys({kEsc, kEsc});
  f.Run();

  const Screen& form = f.ScreenAt(next);
  EXPECT_EQ(HistoryFixture::Cells(form, 2, 16, 37), "         S A L E S    - - - - Slide #");
  EXPECT_EQ(Cursor(form), kSlideNumberCell);
  EXPECT_EQ(HistoryFixture::Cells(form, 2, 54, 11), Blanks(11));
  EXPECT_EQ(HistoryFixture::Cells(form, 4, 4, 58), Blanks(58));
  // The row, first column and width of each fact's field; a value left over from the filed sale
  // would show up here.
  for (auto [row, col, width] : {std::tuple{6, 15, 38},
                                 {8, 19, 26},
                                 {8, 54, 19},
                                 {10, 10, 13},
                                 {10, 33, 5},
                                 {14, 16, 8},
                                 {16, 37, 38}}) {
    EXPECT_EQ(HistoryFixture::Cells(form, row, col, width), Blanks(width)) << row << "," << col;
  }
  EXPECT_EQ(HistoryFixture::Cells(form, 12, 30, 8), Blanks(8));

  ASSERT_EQ(f.HistoriesInFile(), 1u);
  const HistoryRecord sale = f.History(2);
  EXPECT_EQ(sale.Kind, 3);
  EXPECT_EQ(sale.SlideRecordNumber, 3);
  EXPECT_EQ(sale.SlideNumber, "89-00012-CA");
  EXPECT_EQ(sale.Place, PadTo("GALLERY ONE", 38));
  EXPECT_EQ(sale.EventDate, "04/15/89");
  EXPECT_EQ(sale.FollowUpDate, Blanks(8));
  // A typed 0 becomes eight blanks, the same as an amount left empty.
  EXPECT_EQ(sale.Amount, Blanks(8));
  EXPECT_EQ(f.Header(), 3);
  EXPECT_EQ(f.display.Bells(), 0);
}

TEST(HistoryEntry, RepeatIsRefusedForSalesGiftsAndAwards) {
  for (const char* item : {"C", "D", "E"}) {
    SCOPED_TRACE(item);
    EntryFixture f;
    f.Keys({item});
    f.Keys(HistoryForm("12", HistoryFacts{}, "R"));
    // The refused R leaves the form as it was, so F files the same facts, and the file ends with
    // one history instead of two.
    f.Keys({"F", kEsc});
    f.Run();
    EXPECT_EQ(f.display.Bells(), 1);
    ASSERT_EQ(f.HistoriesInFile(), 1u);
    // The menu letters follow the kinds in order: C gives 2 + 1 = 3, a sale.
    EXPECT_EQ(f.History(2).Kind, item[0] - 'A' + 1);
  }
}

TEST(HistoryEntry, RepeatKeepsTheFactsForAnotherSlide) {
  EntryFixture f;
  HistoryFacts facts;
  facts.amount = "125.50";
  facts.followUpDate = "050189";
  f.Keys({"A"});
  const std::size_t repeated = f.Keys(HistoryForm("12", facts, "R"));
  // Another slide number, then straight to the command field.
  f.Keys({"7", kEnter, keys::kPgDn, "F", kEsc});
  f.Run();

  const Screen& form = f.ScreenAt(repeated);
  EXPECT_EQ(Cursor(form), kSlideNumberCell);
  // R clears only what belongs to the slide, its number and its title line. The facts below stay
  // for the next slide.
  EXPECT_EQ(HistoryFixture::Cells(form, 2, 54, 12), Blanks(12));
  EXPECT_EQ(HistoryFixture::Cells(form, 4, 4, 58), Blanks(58));
  EXPECT_EQ(HistoryFixture::Cells(form, 6, 15, 11), "GALLERY ONE");
  EXPECT_EQ(HistoryFixture::Cells(form, 12, 30, 8), "04/15/89");
  EXPECT_EQ(HistoryFixture::Cells(form, 14, 16, 6), "125.50");
  // The command field is emptied too, or the old R would still stand there.
  EXPECT_EQ(HistoryFixture::Cells(form, 22, 46, 1), " ");

  ASSERT_EQ(f.HistoriesInFile(), 2u);
  const auto first = f.HistoryBytes(2);
  const auto second = f.HistoryBytes(3);
  // The two records may differ in their first 25 bytes; the other 163, which hold the repeated
  // facts, must agree byte for byte.
  EXPECT_EQ(std::vector<std::uint8_t>(first.begin() + 25, first.end()),
            std::vector<std::uint8_t>(second.begin() + 25, second.end()));
  const HistoryRecord other = f.History(3);
  EXPECT_EQ(other.Kind, 1);
  EXPECT_EQ(other.SlideRecordNumber, 2);
  EXPECT_EQ(other.SlideNumber, "89-00007-AB");
  // Subject and media come from the second slide, 1 and 2, and not from the form that was
  // repeated.
  EXPECT_EQ(other.Subject, 1);
  EXPECT_EQ(other.Media, 2);
  EXPECT_EQ(other.Amount, "125.50  ");
  EXPECT_EQ(other.FollowUpDate, "05/01/89");
  EXPECT_EQ(f.Header(), 4);
}

TEST(HistoryEntry, TheSlideNumberMustBeANumberConfirmedWithEnter) {
  EntryFixture f;
  f.Keys({"A", keys::kDown});                  // empty, arrow: refused
  f.Keys({"0", kEnter});                       // no number
  f.Keys({"WORD", kEnter});                    // no number
  f.Keys({"12", keys::kDown});                 // arrow after typing
  // The digits survive the refused arrow key, so Enter alone confirms them.
  const std::size_t found = f.Keys({kEnter});  // the 12 kept, now confirmed
  f.Keys({kEsc, kEsc});
  f.Run();

  // One bell for each refused try: the empty field, the 0, the word and the arrow.
  EXPECT_EQ(f.display.Bells(), 4);
  const Screen& form = f.ScreenAt(found);
  EXPECT_EQ(Cursor(form), kPlaceCell);
  EXPECT_EQ(HistoryFixture::Cells(form, 2, 54, 11), "89-00012-CA");
  // The number found is shown in reverse video, colour 0 on 7, as a field that is no longer open
  // for typing.
  EXPECT_TRUE(CellsColoured(form, 2, 54, 11, 0, 7));
  EXPECT_EQ(HistoryFixture::Cells(form, 4, 4, 20), "TITLE:  WINTER LIGHT");
  EXPECT_EQ(f.HistoriesInFile(), 0u);
}

TEST(HistoryEntry, CursorAndPageKeysCannotLeaveTheAddressBlockUnfinished) {
  EntryFixture f;
  f.Keys({"A", "12", kEnter});
  // PgDn would go on to a later part of the form; with the address unfinished it moves only to the
  // street.
  const std::size_t afterPgDn = f.Keys({"GALLERY", keys::kPgDn});
  // Down from the street would jump to the state; it goes to the city instead.
  const std::size_t afterDown = f.Keys({"MAIN ST", keys::kDown});
  f.Keys({"DAYTON", kEnter});
  // Down from the state would jump to the event date; it stops at the zip.
  const std::size_t afterState = f.Keys({"OHIO", keys::kDown});
  f.Keys({kEsc, kEsc});
  f.Run();

  EXPECT_EQ(Cursor(f.ScreenAt(afterPgDn)), kStreetCell);
  EXPECT_EQ(Cursor(f.ScreenAt(afterDown)), kCityCell);
  EXPECT_EQ(Cursor(f.ScreenAt(afterState)), kZipCell);
  // The keys are redirected to the next address field and not refused, so no bell sounds.
  EXPECT_EQ(f.display.Bells(), 0);
  EXPECT_EQ(f.HistoriesInFile(), 0u);
}

TEST(HistoryEntry, FromANewSlideTheSlideIsFixedAndFThenNLeadBackToNewSlideEntry) {
  EntryFixture f;
  Session& s = f.session();
  // This way in looks up no number, so the slide has to be in the buffer before the call.
  s.slide = s.slides.Read(3);

  const std::size_t firstForm = f.Keys({"A"});
  // The keys start at the place, because the cursor never stands on the slide number here.
  f.Keys(HistoryFacts{}.FromPlace());
  // R rings the bell and files nothing; the F after it files the submission and leads back to the
  // menu.
  const std::size_t menu = f.Keys({"R", "F"});  // no repeat from a new slide
  const std::size_t secondForm = f.Keys({"B"});
  f.Keys(HistoryFacts{}.FromPlace());
  f.Keys({"N"});
  EXPECT_FALSE(EnterHistories(s, true, "89-00012-CA")) << "left by N, back to new-slide entry";

  const Screen& form = f.ScreenAt(firstForm);
  EXPECT_EQ(Cursor(form), kPlaceCell);
  EXPECT_EQ(HistoryFixture::Cells(form, 2, 54, 11), "89-00012-CA");
  EXPECT_TRUE(CellsColoured(form, 2, 54, 11, 0, 7));
  // Three blanks follow the colon on this path, where a slide looked up by its number shows two.
  EXPECT_EQ(HistoryFixture::Cells(form, 4, 4, 21), "TITLE:   WINTER LIGHT");
  EXPECT_EQ(HistoryFixture::Cells(form, 19, 11, 57),
            "(F)ile/Menu, (N)ext slide/File, (ESC) to Menu, don't file");
  EXPECT_TRUE(ShowsMenu(f.ScreenAt(menu)));
  EXPECT_EQ(HistoryFixture::Cells(f.ScreenAt(secondForm), 2, 54, 11), "89-00012-CA");
  EXPECT_EQ(Cursor(f.ScreenAt(secondForm)), kPlaceCell);
  EXPECT_EQ(f.display.Bells(), 1);

  ASSERT_EQ(f.HistoriesInFile(), 2u);
  EXPECT_EQ(f.History(2).Kind, 1);
  // Menu items A and B gave kinds 1 and 2, both filed for the slide carried in.
  EXPECT_EQ(f.History(3).Kind, 2);
  EXPECT_EQ(f.History(3).SlideRecordNumber, 3);
  EXPECT_EQ(f.History(3).SlideNumber, "89-00012-CA");
  // New-slide entry reads how the flow ended: not through the menu's last
  // item (EnterHistories answered false above).
}

TEST(HistoryEntry, FromANewSlideHomeStopsAtThePlaceAndTheMenusLastItemSaysSo) {
  EntryFixture f;
  Session& s = f.session();
  s.slide = s.slides.Read(3);
  // The ditto memory still holds a value from the slide form. Typing the quote key in the first
  // history field must not bring it in.
  s.ui.form.FieldPrevious[2] = "14";  // the height of the slide filed before

  // The ditto key has nothing of the history form's own to repeat: refused.
  f.Keys({"A", "\"", "GALLERY", kEnter, "MAIN ST", kEnter, "DAYTON", kEnter, "OHIO", kEnter});
  // The zip field is empty and the place is the first field open here, so Home stops there and not
  // at the slide number.
  const std::size_t afterHome = f.Keys({keys::kHome});
  const std::size_t menu = f.Keys({kEsc});
  f.Keys({kEsc});
  EXPECT_TRUE(EnterHistories(s, true, "89-00012-CA")) << "left by the menu's last item";

  EXPECT_EQ(f.display.Bells(), 1);
  EXPECT_EQ(Cursor(f.ScreenAt(afterHome)), kPlaceCell);
  EXPECT_TRUE(ShowsMenu(f.ScreenAt(menu)));
  EXPECT_EQ(f.HistoriesInFile(), 0u);
}

TEST(HistoryEntry, EscAtAnyFieldFilesNothingAndReturnsToTheMenu) {
  // The scripts stop at the slide number, the place, the field after the zip and the command
  // field. The zip and the date need no Enter, since five and six typed characters fill them.
  const std::vector<testing::KeyScript> prefixes = {
      {},
      {"12", kEnter},
      {"12", kEnter, "GALLERY", kEnter, "MAIN ST", kEnter, "DAYTON", kEnter, "OHIO", kEnter,
       "45501"},
      {"12", kEnter, "GALLERY", kEnter, "MAIN ST", kEnter, "DAYTON", kEnter, "OHIO", kEnter,
       "45501", "041589", keys::kPgDn},
  };
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    SCOPED_TRACE(i);
    EntryFixture f;
    const auto before = f.Bytes("VRNXLOG.DAT");
    f.Keys({"A"});
    f.Keys(prefixes[i]);
    const std::size_t menu = f.Keys({kEsc});
    f.Keys({kEsc});
    EXPECT_TRUE(f.Run()) << "left by the menu's last item";
    EXPECT_TRUE(ShowsMenu(f.ScreenAt(menu)));
    // The file is compared whole, so a changed header would be noticed as well as an added record.
    EXPECT_EQ(f.Bytes("VRNXLOG.DAT"), before);
    // Nothing may be left under the slide's number in the index either.
    EXPECT_EQ(f.IndexEntries(kHistorySlideIndex, "00012"), std::vector<int>{});
  }
}

TEST(HistoryEntry, AnUnknownSlideNumberIsSaidAndAFreshFormFollowsWithoutTheRepeatedFacts) {
  EntryFixture f;
  f.Keys({"A"});
  // R files one history and leaves its facts on the form, so there is something for the unknown
  // number to clear.
  f.Keys(HistoryForm("12", HistoryFacts{}, "R"));
  const std::size_t message = f.Keys({"99", kEnter});
  // The x must leave the message standing, which the second screen shows.
  const std::size_t stillWaiting = f.Keys({"x"});  // only Enter ends the wait
  const std::size_t freshForm = f.Keys({kEnter});
  f.Keys({kEsc, kEsc});
  f.Run();

  const Screen& shown = f.ScreenAt(message);
  EXPECT_EQ(HistoryFixture::Cells(shown, 20, 12, 55),
            "There is no slide filed with that number:  HIT <ENTER> ");
  EXPECT_TRUE(CellsColoured(shown, 20, 12, 55, 0, 7));
  EXPECT_EQ(HistoryFixture::Cells(f.ScreenAt(stillWaiting), 20, 12, 55),
            "There is no slide filed with that number:  HIT <ENTER> ");
  const Screen& form = f.ScreenAt(freshForm);
  EXPECT_EQ(Cursor(form), kSlideNumberCell);
  // The place would still read GALLERY ONE if the repeated facts had been kept.
  EXPECT_EQ(HistoryFixture::Cells(form, 6, 15, 38), Blanks(38));
  EXPECT_EQ(HistoryFixture::Cells(form, 20, 17, 42), "Use arrow keys to make entries/corrections");
  EXPECT_EQ(f.display.Bells(), 1);
  EXPECT_EQ(f.HistoriesInFile(), 1u);
}

TEST(HistoryEntry, WithoutAnySlideTheUserIsToldAndNothingElseHappens) {
  // The plain fixture adds no slide, so the index holds none.
  HistoryFixture f;
  f.Keys({"X"});
  EnterHistories(f.session(), false, {});
  EXPECT_EQ(testing::TrimmedRow(f.ScreenAt(0), 21),
            "No slide records in the index. Hit any LETTER key to proceed.....");
  // The X answers the message and is the only key read, so neither menu nor form came up.
  EXPECT_EQ(f.KeysRead(), 1u);
}

TEST(HistoryEntry, AFileThatCannotTakeAnotherHistoryIsSaidBeforeAnyFormIsTyped) {
  struct Case {
    const char* what;
    const char* file;
    std::size_t at;
    std::int32_t value;
    std::vector<std::string> rows;  // from row 21
  };
  // In the first case the next record would be 32768, one beyond the largest 16-bit record number.
  // In the second the next node record is so near its limit that a filing no longer has room in
  // the index.
  const Case cases[] = {
      {"no record number left",
       "VRNXLOG.DAT",
       0,
       32768,
       {"VRNXLOG.DAT is full: the index cannot reach a history beyond record 32767.",
        "Nothing was filed. Hit any key to go on....."}},
      {"no node record left",
       "VRNXMAIN.IDX",
       18,
       32760,
       {"The index file VRNXMAIN.IDX is full: no history can be filed.",
        "Its node records are used up: varnolix-tool rebuild-index frees room.",
        "Nothing was filed. Hit any key to go on....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryFixture f;
    // The files are altered only while the session is closed; Reopen then reads the changed
    // headers.
    f.session().ShutDown();
    auto file = f.Bytes(c.file);
    // The index keeps its counter in 16 bits at byte 18, the history file in 32 bits at byte 0, so
    // each needs its own way of writing.
    if (c.at == 18) {
      PutInt16(file, c.at, static_cast<std::int16_t>(c.value));
    } else {
      PutInt32(file, c.at, c.value);
    }
    testing::WriteBytes(f.dir / c.file, file);
    f.Reopen();
    // Taken after the change, so the comparison below shows what entry itself wrote.
    const auto before = f.Bytes("VRNXLOG.DAT");
    f.Keys({"X"});
    f.Run();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(testing::TrimmedRow(f.ScreenAt(0), 21 + static_cast<int>(i)), c.rows[i]);
    }
    // The one key answers the notice: the user is turned back before typing a form that could not
    // be filed.
    EXPECT_EQ(f.KeysRead(), 1u);
    EXPECT_EQ(f.Bytes("VRNXLOG.DAT"), before);
    // The screen window has to start at row 1 again after the notice, or later output would stay
    // confined to the lower rows.
    EXPECT_EQ(f.screen.WindowTop(), 1);
  }
}

}  // namespace
}  // namespace varnolix
