// The installer's progress gauge: two status lines over a circle, a blue pie in it that
// grows anticlockwise from 12 o'clock, and "N% complete" below it.
#pragma once

#include "platform/user/windows.h"

// What the gauge draws by: the window's client rectangle and its font's measures, taken
// when an attempt starts, and whether the ring around the pie has been drawn yet.
struct GaugeLayout {
  RECT clientRect{};
  INT16 lineHeight = 0;
  INT16 charWidth = 0;
  bool outlineDrawn = false;  // the ring is drawn once in the program's life
};

// Takes `window`'s client rectangle and its font's line height and average character width
// into `gauge`, keeping whether the ring was drawn.
void MeasureGauge(HWND window, GaugeLayout& gauge);

// Draws the gauge by `gauge` on `window`, outside paint processing: the status band is
// erased first, the ring is drawn on the first call only, and the pie over whatever was
// there. `line1` and `line2` may hold tabs; each is cut to 99 characters.
void DrawProgress(HWND window, GaugeLayout& gauge, INT16 percentage, const char* line1, const char* line2);
