#pragma once

namespace varnolix {

class Session;

// What the edit tells the recall that showed the slide.
enum class SlideEdited {
  kGoOn,        // the slide number stayed: the recall goes on
  kBackToMenu,  // cancelled, or the slide was renumbered: back to the recall's menu
  kDrawnOnly,   // shown for deletion: the slide was only drawn for the deletion to confirm
};

enum class SlideEditPurpose { kEdit, kShowForDeletion };

// Opens the live slide in the slide buffer in the slide form, on its command
// field, and files the changes when the user presses F: the record in place
// (same record number and sequence), its index entries, and, when the year,
// subject or media changed its slide number, the copies in its histories and
// photo facts (deleted when the media changed).
// With kShowForDeletion it only draws the slide in the form.
SlideEdited EditSlide(Session& session, SlideEditPurpose purpose);

}  // namespace varnolix
