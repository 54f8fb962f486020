// What the installer offers its tests and its benchmark: how often the gauge was drawn in
// this run, and the time that took; a moment in the middle of a copy; and how long Program
// Manager's answer is waited for. The installer never sets these.
#pragma once

#include <functional>

#include "platform/user/windows.h"

struct GaugeStatistics {
  int redraws = 0;
  double seconds = 0;
};
GaugeStatistics& GaugeTimes();

// Called after each chunk the copier writes, while the copy is held in the middle (empty:
// nothing is called). A test starts what must not run beside an installation there.
std::function<void()>& AfterEachCopiedChunk();

// How long a command's acknowledgement is waited for (10 seconds; tests shorten it). A
// command not acknowledged in that time counts as refused and ends the conversation.
UINT& DdeAcknowledgementWait();
