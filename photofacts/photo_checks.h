#pragma once

namespace varnolix {

class Session;

// The checks of the photo-facts form, for the field just edited (CurField).
void CheckPhotoField(Session& session);

}  // namespace varnolix
