#pragma once

namespace varnolix {

class Session;

// The field checks the form editor runs after every field edit: the rules of
// the slide form, the history form or the photo-facts form, chosen by the
// mode flags.
void CheckField(Session& session);

}  // namespace varnolix
