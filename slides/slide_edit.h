#pragma once

namespace varnolix {

class Session;

// Opens the slide in the slide buffer in its form for editing and files the changes; leaves EditExitCode for the display that called it.
void EditSlide(Session& session);

}  // namespace varnolix
