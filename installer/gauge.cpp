// The progress gauge; see gauge.h. Its layout follows the client rectangle, the line height
// (LH) and the character width (CW) that the sequence measured:
//   the status band      from cy - r - 5 LH to cy - r - LH, the width of the client
//   line 1, line 2       at x = cx - 20 CW, y = cy - r - 4.5 LH and cy - r - 3 LH
//   the percentage text  centred at (cx, cy + r + LH)
//   the circle and pie   the square from (cx - r, cy - r) to (cx + r, cy + r)
// with r a quarter of the client's height and (cx, cy) its centre.
#include "installer/gauge.h"
#include "installer/testing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0), kBlack = RGB(0, 0, 0), kBlue = RGB(0, 0, 255);

// The angle of a percent (2 pi / 100) and of 12 o'clock (a step above pi / 2), as the
// platform's single-precision constants have them.
constexpr float kRadiansPerPercent = 0.06283186f;
constexpr float kTwelveOClock = 1.5707965f;
// The radial points lie twice the radius from the centre: only their direction counts.
constexpr double kRadialReach = 2.0;

// The end of the pie's radial: the angle grows 3.6 degrees a percent from 12 o'clock,
// worked out in extended precision.
void PieEnd(INT16 percentage, INT16 cx, INT16 cy, INT16 r, INT16& x, INT16& y) {
  const double a =
      double((long double)percentage * (long double)kRadiansPerPercent + (long double)kTwelveOClock);
  x = INT16(cx + INT16(std::cos(a) * r * kRadialReach));
  y = INT16(cy - INT16(std::sin(a) * r * kRadialReach));
}

}  // namespace

GaugeStatistics& GaugeTimes() {
  static GaugeStatistics times;
  return times;
}

void MeasureGauge(HWND window, GaugeLayout& gauge) {
  GetClientRect(window, &gauge.clientRect);
  HDC dc = GetDC(window);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(window, dc);
  gauge.lineHeight = INT16(tm.tmHeight + tm.tmExternalLeading);
  gauge.charWidth = INT16(tm.tmAveCharWidth);
}

void DrawProgress(HWND window, GaugeLayout& g, INT16 percentage, const char* line1, const char* line2) {
  const auto started = std::chrono::steady_clock::now();
  // What the drawing shows, for a screen reader: the status lines, and the percentage.
  std::string status = line1 ? line1 : "";
  if (line2 && *line2) status += std::string(status.empty() ? "" : " ") + line2;
  std::replace(status.begin(), status.end(), '\t', ' ');
  win16::SetWindowProgress(window, status, percentage);
  const INT16 h = INT16(g.clientRect.bottom - g.clientRect.top);
  const INT16 r = INT16(h * 0.25);
  const INT16 cx = INT16(INT16(g.clientRect.right - g.clientRect.left) / 2 + g.clientRect.left);
  const INT16 cy = INT16(h / 2 + g.clientRect.top);
  const INT16 lh = g.lineHeight, cw = g.charWidth;

  // The band's old lines go under the black class background before anything is drawn.
  const RECT band{g.clientRect.left, cy - r - 5 * lh, g.clientRect.right, cy - r - lh};
  InvalidateRect(window, &band, TRUE);
  UpdateWindow(window);

  HDC dc = GetDC(window);
  SetTextColor(dc, kYellow);
  SetBkColor(dc, kBlack);
  char first[100], second[100];
  std::snprintf(first, sizeof first, "%s", line1 ? line1 : "");
  std::snprintf(second, sizeof second, "%s", line2 ? line2 : "");
  const int x = cx - 20 * cw;
  TabbedTextOut(dc, x, cy - r - INT16(4.5 * lh), first, int(std::strlen(first)), 0, nullptr, x);
  TabbedTextOut(dc, x, cy - r - 3 * lh, second, int(std::strlen(second)), 0, nullptr, x);

  char percent[24];
  std::snprintf(percent, sizeof percent, "%d%% complete", percentage);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  TextOut(dc, cx, cy + r + lh, percent, int(std::strlen(percent)));

  HBRUSH brush = CreateSolidBrush(kBlue);
  HPEN pen = CreatePen(PS_SOLID, 3, kBlue);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (!g.outlineDrawn) {
    g.outlineDrawn = true;
    Arc(dc, cx - r, cy - r, cx + r, cy + r, cx, cy - 2 * r, cx, cy - 2 * r);  // equal radials: the ring
  }
  if (percentage != 0) {
    INT16 xEnd, yEnd;
    PieEnd(percentage, cx, cy, r, xEnd, yEnd);
    Pie(dc, cx - r, cy - r, cx + r, cy + r, cx, cy - 2 * r, xEnd, yEnd);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  ReleaseDC(window, dc);
  GaugeTimes().redraws++;
  GaugeTimes().seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}
