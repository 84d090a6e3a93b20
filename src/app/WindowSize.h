#pragma once
// The window's size on screens too small for the portrait default.

namespace sk {

/// The largest size of the same shape as width x height that fits in
/// availableWidth x availableHeight; width x height itself when it fits or
/// when the available size is unknown (0 or less). Never below 1 x 1.
void FitSize(int& width, int& height, int availableWidth, int availableHeight);

/// FitSize against the usable area of the first display; unchanged when SDL
/// cannot tell (no display) and with the offscreen driver.
void FitWindowToDisplay(int& width, int& height);

}  // namespace sk
