#include "photofacts/photo_checks.h"

#include "shell/session.h"

namespace varnolix {

// TEMPORARY: accepts every value until the real checks land.
void CheckPhotoField(Session&) {}

}  // namespace varnolix
