#pragma once

namespace plexa
{

// True when the desktop blends a window's transparent pixels with what lies
// behind it. On X that takes a compositing manager; without one (a plain window
// manager, or none) transparent pixels show black.
bool desktopBlendsTransparency();

} // namespace plexa
