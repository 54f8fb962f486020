// What the installer offers its tests and its benchmark: how often the gauge was drawn in
// this run, and the time that took.
#pragma once

struct GaugeStatistics {
  int redraws = 0;
  double seconds = 0;
};
GaugeStatistics& GaugeTimes();
