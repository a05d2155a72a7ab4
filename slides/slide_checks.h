#pragma once

namespace varnolix {

class Session;

// The checks of the slide form, for the field just edited (CurField).
void CheckSlideField(Session& session);

}  // namespace varnolix
