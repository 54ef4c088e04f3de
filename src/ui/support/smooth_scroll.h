#pragma once

// Smooth scrolling for every scroll area of the program: while it is switched on (see
// interface_effects.h) a wheel step over a scroll area glides to its place in a short
// animation instead of jumping. Touchpads, which send pixel steps of their own, scroll as
// they always do.

class QScrollBar;

namespace keldo {

// Installs the wheel filter on the application once; later calls do nothing. Needs the
// application object.
void install_smooth_scrolling();

// How long one wheel step glides.
inline constexpr int kSmoothScrollMs = 180;

// The value the scroll bar is gliding to, or its value when it is not gliding.
int smooth_scroll_target(const QScrollBar* bar);

}  // namespace keldo
