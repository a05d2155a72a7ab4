#include "histories/history_checks.h"

#include "shell/session.h"

namespace varnolix {

// TEMPORARY: accepts every value until the real checks land.
void CheckHistoryField(Session&) {}

}  // namespace varnolix
