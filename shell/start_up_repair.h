#pragma once

#include "records/file_names.h"
#include "repair/index_repair.h"

namespace varnolix {

class Session;

// Run by main() once the directory lock is held and before Session::StartUp
// opens the files: repairs the index when it must be (RepairDataDirectory),
// showing a progress line while the index is rebuilt, then says why and which
// records were affected and waits for a key before the main menu comes. The
// same report is appended to VRNXREPR.TXT, where it can be read after the
// screen is gone. Returns what was done; nothing is shown when nothing was
// wrong.
RepairOutcome RepairIndexAtStartUp(Session& session);

}  // namespace varnolix
