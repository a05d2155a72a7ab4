#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "index/index_engine.h"
#include "index/index_request.h"
#include "support/tmux_driver.h"

namespace varnolix::testing {

// One form field typed through the terminal: the keys, then Enter when they
// do not fill the field (a full field moves on by itself).
inline void TypeField(TmuxSession& tmux, const std::string& keys, std::size_t width) {
  if (!keys.empty()) tmux.SendKeys(keys);
  if (keys.size() < width) tmux.SendKey(TmuxSession::Key::kEnter);
}

// The rows of a saved screen under tests/data/screens, as tmux shows them.
inline std::vector<std::string> SavedScreenRows(const std::string& name) {
  std::ifstream in(std::string(VARNOLIX_TEST_DATA) + "/screens/" + name + ".txt");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// Every entry of one index, in order: key text and record number.
inline std::vector<std::pair<std::string, int>> IndexEntries(IndexEngine& engine, int ain) {
  IndexRequest r;
  r.MULTKEY = 1;
  r.AIN = static_cast<std::int16_t>(ain);
  r.IndexMode = "F";
  engine.Perform(r);
  std::vector<std::pair<std::string, int>> out;
  while (r.LOCATE == 1) {
    out.emplace_back(r.KEY, r.IndexRecNo);
    r.IndexMode = "N";
    engine.Perform(r);
  }
  return out;
}

}  // namespace varnolix::testing
