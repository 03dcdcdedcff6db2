#pragma once

namespace tawindo::platform {

// Registers the program for the link scheme with the user's desktop: a desktop entry and the
// icons under the XDG data home, and the user's default handler for x-scheme-handler/tawindo.
// Failures are ignored; only the desktop's hand-over of links is affected.
void register_link_scheme();

}  // namespace tawindo::platform
