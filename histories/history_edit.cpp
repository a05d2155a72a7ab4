#include "histories/history_edit.h"

#include "shell/session.h"

namespace varnolix {

// TEMPORARY: does nothing until the real flow lands.
void EditHistory(Session&) {}

}  // namespace varnolix
