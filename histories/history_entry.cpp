#include "histories/history_entry.h"

#include "shell/session.h"

namespace varnolix {

// TEMPORARY: does nothing until the real flow lands.
void EnterHistories(Session&) {}

}  // namespace varnolix
