// What the installer offers its tests and its benchmark: how often the gauge was drawn in
// this run, and the time that took; and a moment in the middle of a copy.
#pragma once

#include <functional>

struct GaugeStatistics {
  int redraws = 0;
  double seconds = 0;
};
GaugeStatistics& GaugeTimes();

// Called after each chunk the copier writes, while the copy is held in the middle (empty:
// nothing is called). A test starts what must not run beside an installation there.
std::function<void()>& AfterEachCopiedChunk();
