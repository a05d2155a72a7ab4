#pragma once

namespace varnolix {

class Session;

// The checks of the history form, for the field just edited (CurField).
void CheckHistoryField(Session& session);

}  // namespace varnolix
