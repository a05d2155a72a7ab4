#pragma once

namespace varnolix {

class Session;

// Opens the live slide in the slide buffer in the slide form, on its command
// field, and files the changes when the user presses F: the record in place
// (same record number and sequence), its index entries, and, when the year,
// subject or media changed its slide number, the copies in its histories and
// photo facts (deleted when the media changed). EditExitCode afterwards: 0
// when the slide number stayed (the recall goes on), 1 when the user
// cancelled or the slide was renumbered (the recall goes back to its menu).
// With DeleteMode on it only draws the slide in the form and sets
// CurrentSlideRecord and CurrentSlideSequence, leaving EditExitCode alone.
// SlideEditMode is off on return.
void EditSlide(Session& session);

}  // namespace varnolix
