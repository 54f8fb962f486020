// The drawing part of the layer: device contexts and what is drawn with them.
//
// A device context draws into a window's backing image, at the window's client origin; the
// windowing part (platform/user) hands them out with BeginPaint and GetDC and puts what was
// drawn on the screen when they are given back. A new context holds a white brush and a
// black pen, which SelectObject hands back when the program selects its own. A stale or
// foreign context or object gives each call's failure value: NULL, 0, FALSE, or
// 0x80000000 for the colour calls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/wintypes.h"

WIN16_DECLARE_HANDLE(HDC);
WIN16_DECLARE_HANDLE(HBRUSH);
WIN16_DECLARE_HANDLE(HPEN);
WIN16_DECLARE_HANDLE(HFONT);
using HGDIOBJ = void*;
using COLORREF = DWORD;

struct POINT {
  int x, y;
};
struct RECT {
  int left, top, right, bottom;
};

inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
inline constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
inline constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }

inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
inline constexpr UINT TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
inline constexpr int PS_SOLID = 0, PS_NULL = 5;

struct TEXTMETRIC {
  int tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth;
};

HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
UINT SetTextAlign(HDC dc, UINT align);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
// Text with its tabs expanded to the given stops (pixels from `tabOrigin`); with no stops,
// a stop every eight average character widths. Gives the height and width of what was
// drawn, as MAKELONG(width, height).
LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int length, int tabCount, const int* tabStops,
                   int tabOrigin);
// An arc, or a pie filled with the selected brush, of the ellipse in the bounding rectangle,
// drawn with the selected pen counter-clockwise from the start radial to the end radial;
// equal radials give the whole ellipse.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int startX, int startY, int endX, int endY);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int startX, int startY, int endX, int endY);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

namespace win16::gdi {

// A device context on a driver surface whose client area begins at (originX, originY) in
// the surface's backing image; 0 as the surface draws nowhere (a window not yet shown).
HDC CreateSurfaceDC(int surface, int originX, int originY, int width, int height);
// Releases it; gives the surface it drew on, for the caller to present.
int FreeSurfaceDC(HDC dc);

// Clips what the context fills to `rect` of its client coordinates (BeginPaint's update
// rectangle).
void ClipContext(HDC dc, const RECT& rect);
// Whether `dc` is a living device context.
bool IsContext(HDC dc);
// The colour of a solid brush, and whether the handle is one.
bool BrushColor(HBRUSH brush, COLORREF& color);
// Fills a rectangle of the context's client coordinates with a colour.
void FillColor(HDC dc, const RECT& rect, COLORREF color);

}  // namespace win16::gdi
