// The installer's progress gauge: two status lines over a circle, a blue pie in it that
// grows anticlockwise from 12 o'clock, and "N% complete" below it.
#pragma once

#include "installer/program.h"

// Draws the gauge by Install.gauge on `window`, outside paint processing: the status band
// is erased first, the ring is drawn on the program's first call only, and the pie over
// whatever was there. `line1` and `line2` may hold tabs; each is cut to 99 characters.
void DrawProgress(HWND window, INT16 percentage, const char* line1, const char* line2);

// How often the gauge was drawn in this run, and the time it took, for the tests and the
// benchmark.
struct GaugeStatistics {
  int redraws = 0;
  double seconds = 0;
};
GaugeStatistics& GaugeTimes();
