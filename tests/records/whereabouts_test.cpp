#include "records/whereabouts.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "records/century_window.h"
#include "records/day_number.h"

namespace varnolix {
namespace {

HistoryRecord History(std::int32_t record, std::int16_t kind, std::string place,
                      std::string eventDate, std::string followUp = "") {
  HistoryRecord h;
  h.RecordNumber = record;
  h.Kind = kind;
  h.SlideNumber = "91-00001-CA";
  // As decoded from the file: full width, blank-padded.
  h.Place = place + std::string(38 - place.size(), ' ');
  h.EventDate = eventDate;
  h.FollowUpDate = followUp.empty() ? std::string(8, ' ') : followUp;
  return h;
}

// A date (mm/dd/yyyy) and where the work is on it.
struct StateOn {
  const char* date;
  WhereState state;
};

void ExpectStatesOn(const std::vector<HistoryRecord>& life, const CenturyWindow& window,
                    std::initializer_list<StateOn> cases) {
  for (const StateOn& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(WhereaboutsOn(life, *DayNumberOfFullDate(c.date), window).state, c.state);
  }
}

// One work's life: sent to a competition and returned, then in a show that
// never closed, and sold during it.
std::vector<HistoryRecord> PreparedLife() {
  return {
      History(2, 1, "ART FAIR JURY", "02/01/90", "03/15/90"),
      History(3, 2, "CITY GALLERY", "04/15/90"),
      History(4, 3, "JANE DOE", "06/20/90"),
      History(5, 5, "STATE COUNCIL", "01/10/90"),
  };
}

TEST(Whereabouts, StateBeforeDuringAndAfterEachHistory) {
  const CenturyWindow window("12-25-2026");
  const std::vector<HistoryRecord> life = PreparedLife();
  struct Case {
    const char* date;
    WhereState state;
    const char* place;
    const char* since;
    const char* until;
  };
  const Case cases[] = {
      {"01/31/1990", WhereState::kInStudio, "", "", ""},  // the award does not move it
      {"02/01/1990", WhereState::kOut, "ART FAIR JURY", "02/01/90", "03/15/90"},
      {"03/01/1990", WhereState::kOut, "ART FAIR JURY", "02/01/90", "03/15/90"},
      {"03/15/1990", WhereState::kOut, "ART FAIR JURY", "02/01/90", "03/15/90"},
      {"03/16/1990", WhereState::kInStudio, "", "", ""},
      {"04/14/1990", WhereState::kInStudio, "", "", ""},
      {"04/15/1990", WhereState::kOut, "CITY GALLERY", "04/15/90", ""},
      {"06/19/1990", WhereState::kOut, "CITY GALLERY", "04/15/90", ""},
      {"06/20/1990", WhereState::kGone, "JANE DOE", "06/20/90", ""},
      {"01/01/2026", WhereState::kGone, "JANE DOE", "06/20/90", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const Whereabouts w = WhereaboutsOn(life, *DayNumberOfFullDate(c.date), window);
    EXPECT_EQ(w.state, c.state);
    EXPECT_EQ(w.place, c.place);
    EXPECT_EQ(w.since, c.since);
    EXPECT_EQ(w.until, c.until);
  }
}

TEST(Whereabouts, CenturyWindowAcrossTheTurnOfTheCentury) {
  // Lent out 12/20/99, back 01/05/00: with the window that is two weeks, not
  // a follow-up 99 years before the event.
  const std::vector<HistoryRecord> life = {History(2, 2, "HARBOR HALL", "12/20/99", "01/05/00")};
  ExpectStatesOn(life, CenturyWindow("06-01-2026"),
                 {{"12/19/1999", WhereState::kInStudio},
                  {"12/31/1999", WhereState::kOut},
                  {"01/01/2000", WhereState::kOut},
                  {"01/05/2000", WhereState::kOut},
                  {"01/06/2000", WhereState::kInStudio}});
}

TEST(Whereabouts, AShowIntoNextYearKeepsTheWorkOutUntilItCloses) {
  // On Christmas 2026, a show from 12/01/26 to 01/15/27 ends in 2027.
  const std::vector<HistoryRecord> life = {History(2, 2, "WINTER SALON", "12/01/26", "01/15/27")};
  const CenturyWindow window("12-25-2026");
  ExpectStatesOn(life, window,
                 {{"11/30/2026", WhereState::kInStudio},
                  {"12/25/2026", WhereState::kOut},
                  {"01/15/2027", WhereState::kOut},
                  {"01/16/2027", WhereState::kInStudio}});
  // A second show elsewhere during it is a clash.
  HistoryRecord second = History(3, 2, "HARBOR HALL", "01/05/27", "02/01/27");
  const std::optional<Whereabouts> clash = FilingClash(life, second, window);
  ASSERT_TRUE(clash.has_value());
  EXPECT_EQ(clash->place, "WINTER SALON");
  EXPECT_EQ(clash->until, "01/15/27");
}

TEST(Whereabouts, AStoredDayPastTheMonthsEndStillCounts) {
  // The form and the check take 02/31/91 as a date: it places the work.
  const CenturyWindow window("12-25-2026");
  const std::vector<HistoryRecord> life = {History(2, 3, "JANE DOE", "02/31/91")};
  EXPECT_EQ(WhereaboutsOn(life, 19910228, window).state, WhereState::kInStudio);
  EXPECT_EQ(WhereaboutsOn(life, 19910301, window).state, WhereState::kGone);
}

TEST(Whereabouts, DamagedDatesCountAsNothing) {
  const CenturyWindow window("12-25-2026");
  const int day = *DayNumberOfFullDate("07/01/1990");
  for (const char* bad : {"13/01/90", "06/32/90", "06-20-90", "  /  /  ", "6/20/90 "}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(WhereaboutsOn(std::vector{History(2, 3, "JANE DOE", bad)}, day, window).state,
              WhereState::kInStudio);
    // A show with a damaged closing date is not taken as open for good.
    EXPECT_EQ(
        WhereaboutsOn(std::vector{History(2, 2, "CITY GALLERY", "01/01/90", bad)}, day, window)
            .state,
        WhereState::kInStudio);
  }
}

TEST(Whereabouts, LatestPartingAndLatestOutingAreNamed) {
  const CenturyWindow window("12-25-2026");
  const std::vector<HistoryRecord> life = {
      History(2, 4, "FIRST OWNER", "05/01/91"),
      History(3, 3, "SECOND OWNER", "05/01/92"),
      History(4, 2, "NORTH HALL", "01/01/93"),
      History(5, 1, "SOUTH JURY", "02/01/93"),
  };
  const Whereabouts gone = WhereaboutsOn(life, *DayNumberOfFullDate("06/01/1992"), window);
  EXPECT_EQ(gone.state, WhereState::kGone);
  EXPECT_EQ(gone.place, "SECOND OWNER");
  EXPECT_EQ(gone.kind, 3);
  EXPECT_EQ(gone.record, 3);

  const std::vector<HistoryRecord> out(life.begin() + 2, life.end());
  const Whereabouts w = WhereaboutsOn(out, *DayNumberOfFullDate("03/01/1993"), window);
  EXPECT_EQ(w.place, "SOUTH JURY");
  EXPECT_EQ(OutingsOn(out, *DayNumberOfFullDate("03/01/1993"), window).size(), 2u);
}

// Two partings or two outings of one day: the one filed later is where the
// work is, whichever order the histories are read in.
TEST(Whereabouts, OnTheSameDayTheLaterFiledHistoryIsNamed) {
  const CenturyWindow window("12-25-2026");
  const int day = *DayNumberOfFullDate("06/01/1992");
  struct Case {
    const char* what;
    std::vector<HistoryRecord> life;
    WhereState state;
  };
  const Case cases[] = {
      {"partings in filing order",
       {History(3, 4, "EARLIER", "05/01/92"), History(7, 3, "LATER", "05/01/92")},
       WhereState::kGone},
      {"partings read later one first",
       {History(7, 3, "LATER", "05/01/92"), History(3, 4, "EARLIER", "05/01/92")},
       WhereState::kGone},
      {"outings in filing order",
       {History(3, 1, "EARLIER", "05/01/92"), History(7, 2, "LATER", "05/01/92")},
       WhereState::kOut},
      {"outings read later one first",
       {History(7, 2, "LATER", "05/01/92"), History(3, 1, "EARLIER", "05/01/92")},
       WhereState::kOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Whereabouts w = WhereaboutsOn(c.life, day, window);
    EXPECT_EQ(w.state, c.state);
    EXPECT_EQ(w.place, "LATER");
    EXPECT_EQ(w.record, 7);
  }
}

TEST(Whereabouts, FilingClashes) {
  const CenturyWindow window("12-25-2026");
  const std::vector<HistoryRecord> life = {
      History(2, 2, "CITY GALLERY", "04/15/89"),
      History(3, 3, "JANE DOE", "03/12/90"),
  };
  struct Case {
    std::int16_t kind;
    const char* place;
    const char* date;
    bool clash;
    const char* with;  // the place of the history it clashes with
  };
  const Case cases[] = {
      {1, "ART FAIR JURY", "03/12/90", true, "JANE DOE"},  // gone on its day
      {2, "OTHER HALL", "05/01/91", true, "JANE DOE"},
      {3, "JOHN ROE", "04/01/90", true, "JANE DOE"},
      {4, "MUSEUM", "04/01/90", true, "JANE DOE"},
      {5, "STATE COUNCIL", "04/01/90", false, ""},  // an award never
      {1, "ART FAIR JURY", "05/01/89", true, "CITY GALLERY"},
      {2, "CITY GALLERY", "05/01/89", false, ""},  // the same place
      {3, "JOHN ROE", "05/01/89", false, ""},      // a sale at the show
      {4, "MUSEUM", "05/01/89", false, ""},
      {1, "ART FAIR JURY", "04/14/89", false, ""},  // before the show
      {1, "ART FAIR JURY", "13/14/89", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.date);
    const std::optional<Whereabouts> clash =
        FilingClash(life, History(9, c.kind, c.place, c.date), window);
    ASSERT_EQ(clash.has_value(), c.clash);
    if (clash) {
      EXPECT_EQ(clash->place, c.with);
    }
  }
}

}  // namespace
}  // namespace varnolix
