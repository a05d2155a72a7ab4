#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"

namespace varnolix::testing {

// Why the index file does not agree with the data files, one line per
// problem: what the structure checker finds, every entry a record derives
// through the key catalogue that the index lacks, and every entry the index
// holds that no record derives. A live slide derives its entries in indexes
// 1 to 5 and one per distinct key word in 13, a deleted slide the "*D*"
// entry in 13, a live history its entries in 6, 8 and 9, live photo facts
// theirs in 14. Empty when they agree. Walks every index through the
// session's engine, so it moves the engine's position.
std::vector<std::string> IndexDisagreements(Session& session);

// For EXPECT_TRUE / ASSERT_TRUE, with the disagreements as the message.
::testing::AssertionResult IndexAgreesWithRecords(Session& session);

}  // namespace varnolix::testing
