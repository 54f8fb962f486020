// The installer's state and its percentages.
#include "installer/program.h"

InstallState Install;
HWND MainWindow;

namespace {

// The installer's constants were made for three files of 80640 bytes in all: copying ends
// at 95% and the group step shows 100%. Our files are larger, so the running total is first
// scaled to what it would be out of 80640 bytes; for files of exactly that size the figures
// are the constants' own, to the last truncation.
long double Scaled(LONG bytes) {
  const LONG total = Install.copy.totalBytes;
  if (total <= 0 || total == 80640) return (long double)bytes;
  return (long double)bytes * 80640.0L / (long double)total;
}

}  // namespace

INT16 CopyPercentage(LONG bytes) { return INT16(long(Scaled(bytes) * (long double)0.0011837122f)); }

INT16 GroupPercentage(LONG bytes) { return INT16(long(Scaled(bytes) * (long double)0.0012400794f)); }

