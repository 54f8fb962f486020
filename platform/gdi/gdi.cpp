// Device contexts and the objects drawn with them: brushes, pens, text.
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/qt/driver.h"

namespace win16::gdi {
namespace {

// Keeps one table of device contexts and one of brushes and pens, and turns drawing calls on their
// handles into driver calls. Calls that take a handle first resolve it with Context or ObjectOf,
// and a null result ends them with their failure value or with nothing done. Coordinates stay
// relative to the client area until they go to the driver, where the context's origin is added. A
// context on surface 0 is alive but has nowhere to draw, so drawing on it succeeds without output.
// CreateSurfaceDC begins a context's life and FreeSurfaceDC ends it, after which its slot may
// serve a new one.
struct DeviceContext {
  bool alive = true;
  unsigned generation = 0;
  int surface = 0;
  int originX = 0, originY = 0, width = 0, height = 0;
  int backgroundMode = OPAQUE;
  COLORREF backgroundColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  UINT textAlign = TA_LEFT | TA_TOP;
  HGDIOBJ pen = nullptr, brush = nullptr;
  bool clipped = false;
  RECT clip{};
};

// Brushes and pens share one record, so that one table and one range of handles serve both; `kind`
// decides which of a context's two slots an object goes into. AddObject's callers fill the members
// by position, so their order matters.
struct Object {
  enum Kind { Brush, Pen } kind;
  bool alive = true;
  COLORREF color = 0;
  int style = 0, width = 1;
  bool stock = false;  // selected into every new context; never deleted
};

// Contexts are held by pointer, so a DeviceContext* stays good when the table grows. Objects are
// held by value: adding one may move them all, so an Object* must not be kept across AddObject.
std::vector<std::unique_ptr<DeviceContext>> contexts;
std::vector<Object> objects;

// A context's handle: its slot in the low 8 bits, the slot's generation above, within the
// 16 bits that WM_ERASEBKGND's wParam carries. Contexts live only while a window draws,
// so slots are reused; the generation refuses a handle kept past its context.
DeviceContext* Context(HDC dc) {
  const std::uintptr_t handle = std::uintptr_t(dc);
  const size_t slot = handle & 0xff;
  // Handles carry the slot counted from 1, so a null handle fails here.
  if (slot < 1 || slot > contexts.size()) return nullptr;
  DeviceContext* c = contexts[slot - 1].get();
  if (!c->alive || ((handle >> 8) & 0xff) != (c->generation & 0xff)) return nullptr;
  return c;
}

// An object's handle: its index + 1 above a base of its own, so that no context handle
// (below 0x10000) or small number passes for an object. Slots are never reused.
constexpr std::uintptr_t kObjectBase = 0x40000;

Object* ObjectOf(HGDIOBJ handle) {
  const std::uintptr_t value = std::uintptr_t(handle);
  // The base itself is no object: the first one is 0x40001, and the subtraction gives 1 for it,
  // which the index below takes back to 0.
  if (value <= kObjectBase || value - kObjectBase > objects.size()) return nullptr;
  Object& o = objects[value - kObjectBase - 1];
  return o.alive ? &o : nullptr;
}

HGDIOBJ AddObject(Object object) {
  // After the push the size is already the new object's index + 1, which is what the handle needs.
  objects.push_back(object);
  return reinterpret_cast<HGDIOBJ>(kObjectBase + objects.size());
}

// What a new context holds before anything is selected: the white brush and the black pen.
HGDIOBJ StockBrush() {
  // Made once, when the first context is created, and shared by the later ones; the last `true`
  // marks it as stock, so that DeleteObject leaves it alive.
  static const HGDIOBJ brush = AddObject({Object::Brush, true, RGB(255, 255, 255), 0, 0, true});
  return brush;
}
HGDIOBJ StockPen() {
  static const HGDIOBJ pen = AddObject({Object::Pen, true, RGB(0, 0, 0), PS_SOLID, 1, true});
  return pen;
}

// What TabbedTextOut gives: the width in the low word, the height in the high one.
LONG WidthAndHeight(int low, int high) { return LONG(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16)); }

// A COLORREF has red in its low byte, the driver's colour has it in the third: RGB(0x12, 0x34,
// 0x56) is 0x563412 and becomes 0x123456.
std::uint32_t ToRgb(COLORREF c) {
  return (std::uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The programs draw with the system font.
constexpr const char* kFace = "System";
// Measuring and drawing both use this face and size; if they differed, aligned text and tab
// positions would not fit what is drawn.
constexpr int kPoints = 10;

}  // namespace

HDC CreateSurfaceDC(int surface, int originX, int originY, int width, int height) {
  size_t slot = 0;
  while (slot < contexts.size() && contexts[slot]->alive) ++slot;
  if (slot == contexts.size()) {
    if (slot == 255) return nullptr;  // as many contexts at once as the platform allows
    contexts.push_back(std::make_unique<DeviceContext>());
    contexts.back()->alive = false;
  }
  DeviceContext& dc = *contexts[slot];
  // Taken before the reset below, which would set it back to 0 and let old handles of this slot
  // match again. The reset also drops the former context's clip, colours and selections, and makes
  // the slot alive.
  const unsigned generation = dc.generation + 1;
  dc = DeviceContext{};
  dc.generation = generation;
  dc.brush = StockBrush(), dc.pen = StockPen();
  dc.surface = surface, dc.originX = originX, dc.originY = originY, dc.width = width, dc.height = height;
  // The third slot in its fifth generation gives 0x0503; when the slot is used again the handle is
  // 0x0603, and 0x0503 is refused.
  return reinterpret_cast<HDC>(std::uintptr_t(((generation & 0xff) << 8) | (slot + 1)));
}

int FreeSurfaceDC(HDC dc) {
  DeviceContext* c = Context(dc);
  // -1 tells a dead handle from a living context without a surface, which gives 0.
  if (!c) return -1;
  c->alive = false;
  return c->surface;
}

bool IsContext(HDC dc) { return Context(dc) != nullptr; }

void ClipContext(HDC dc, const RECT& rect) {
  // Replaces an earlier clip instead of intersecting with it. FillColor is what reads it; text,
  // arcs and pies are not cut.
  if (DeviceContext* c = Context(dc)) c->clipped = true, c->clip = rect;
}

bool BrushColor(HBRUSH brush, COLORREF& color) {
  const Object* o = ObjectOf(brush);
  // A pen or a dead handle leaves `color` as the caller had it.
  if (!o || o->kind != Object::Brush) return false;
  color = o->color;
  return true;
}

void FillColor(HDC dc, const RECT& rect, COLORREF color) {
  const DeviceContext* c = Context(dc);
  if (!c || !c->surface) return;
  RECT r = rect;
  if (c->clipped) {
    r = {std::max(r.left, c->clip.left), std::max(r.top, c->clip.top), std::min(r.right, c->clip.right),
         std::min(r.bottom, c->clip.bottom)};
    // Rectangles that do not meet come out reversed: 20 to 30 clipped to 0 to 10 gives left 20 and
    // right 10, so there is nothing to fill.
    if (r.right <= r.left || r.bottom <= r.top) return;
  }
  driver::FillRect(c->surface,
                   {r.left + c->originX, r.top + c->originY, r.right + c->originX, r.bottom + c->originY},
                   ToRgb(color));
}

}  // namespace win16::gdi

using namespace win16::gdi;

HBRUSH CreateSolidBrush(COLORREF color) {
  return static_cast<HBRUSH>(AddObject({Object::Brush, true, color, 0, 0}));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  return static_cast<HPEN>(AddObject({Object::Pen, true, color, style, width}));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* c = Context(dc);
  const Object* o = ObjectOf(object);
  if (!c || !o) return nullptr;
  // The context stores the handle and not a pointer, so an object deleted while selected is found
  // dead when ArcOrPie looks it up.
  HGDIOBJ& slot = o->kind == Object::Brush ? c->brush : c->pen;
  const HGDIOBJ previous = slot;
  slot = object;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  Object* o = ObjectOf(object);
  if (!o) return FALSE;
  // A dead object keeps its place in the table, since removing it would shift the indexes that
  // later handles stand for.
  if (!o->stock) o->alive = false;  // deleting a stock object is allowed and does nothing
  return TRUE;
}

int SetBkMode(HDC dc, int mode) {
  DeviceContext* c = Context(dc);
  // 0 is neither of the two modes, so the caller can tell failure from a previous mode.
  if (!c || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = c->backgroundMode;
  c->backgroundMode = mode;
  return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  DeviceContext* c = Context(dc);
  // RGB fills only the low 24 bits, so this value is no colour made by it.
  if (!c) return 0x80000000;
  const COLORREF previous = c->backgroundColor;
  c->backgroundColor = color;
  return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  DeviceContext* c = Context(dc);
  if (!c) return 0x80000000;
  const COLORREF previous = c->textColor;
  c->textColor = color;
  return previous;
}

UINT SetTextAlign(HDC dc, UINT align) {
  DeviceContext* c = Context(dc);
  if (!c) return 0;
  const UINT previous = c->textAlign;
  c->textAlign = align;
  return previous;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length) {
  DeviceContext* c = Context(dc);
  if (!c || !text || length < 0) return FALSE;
  if (!c->surface) return TRUE;
  // The length alone decides how much is read; the text need not end in a NUL.
  const std::string s(text, size_t(length));
  const win16::driver::FontMetrics m = win16::driver::MeasureFont(kFace, kPoints);
  // Each mask takes out a whole field, to be compared as one value: TA_CENTER (6) contains the bit
  // of TA_RIGHT (2), so testing single bits would confuse them. The steps below then move x and y
  // to the text's top left corner.
  const UINT horizontal = c->textAlign & 6, vertical = c->textAlign & 24;
  if (horizontal == TA_CENTER)
    x -= win16::driver::TextWidth(kFace, kPoints, s) / 2;
  else if (horizontal == TA_RIGHT)
    x -= win16::driver::TextWidth(kFace, kPoints, s);
  if (vertical == TA_BASELINE)
    y -= m.ascent;
  else if (vertical == TA_BOTTOM)
    y -= m.height;
  win16::driver::DrawText(c->surface, x + c->originX, y + c->originY, s, kFace, kPoints, ToRgb(c->textColor),
                          c->backgroundMode == OPAQUE, ToRgb(c->backgroundColor));
  return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  if (!Context(dc) || !metrics) return FALSE;
  // Fixed figures serve until the driver is started, so that a program can ask for metrics before
  // anything is shown.
  win16::driver::FontMetrics m{16, 13, 3, 8, 16, 0};
  if (win16::driver::Started()) m = win16::driver::MeasureFont(kFace, kPoints);
  *metrics = {m.height, m.ascent, m.descent, 0, m.externalLeading, m.averageWidth, m.maxWidth};
  return TRUE;
}

LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int length, int tabCount, const int* tabStops,
                   int tabOrigin) {
  DeviceContext* c = Context(dc);
  if (!c || !text || length < 0) return 0;
  win16::driver::FontMetrics m{16, 13, 3, 8, 16, 0};
  if (win16::driver::Started()) m = win16::driver::MeasureFont(kFace, kPoints);
  const int every = tabCount > 0 && tabStops ? tabStops[0] : 8 * m.averageWidth;
  // The first stop strictly right of `at`, so that a tab moves on even from a stop. Several stops
  // are tried in order, and past the last one the first stop's distance repeats: with origin 0 and
  // stops 40 and 100, 40 goes to 100 and 120 goes to 160.
  const auto nextStop = [&](int at) {
    if (tabCount > 1 && tabStops) {
      for (int i = 0; i < tabCount; ++i)
        if (tabOrigin + tabStops[i] > at) return tabOrigin + tabStops[i];
    }
    // A zero or negative stop would otherwise divide by zero or move backwards.
    const int step = std::max(1, every);
    return tabOrigin + ((at - tabOrigin) / step + 1) * step;
  };
  const std::string s(text, size_t(length));
  const UINT saved = c->textAlign;
  // Pieces are laid from left to right by their left edge, so the program's own alignment is set
  // aside and put back after the loop.
  c->textAlign = TA_LEFT | TA_TOP;
  int at = x;
  // `<=` lets text that ends in a tab come round once more with an empty piece, which leaves by
  // the break.
  for (size_t begin = 0; begin <= s.size();) {
    size_t tab = s.find('\t', begin);
    if (tab == std::string::npos) tab = s.size();
    const std::string piece = s.substr(begin, tab - begin);
    if (!piece.empty()) {
      TextOut(dc, at, y, piece.c_str(), int(piece.size()));
      if (c->surface) at += win16::driver::TextWidth(kFace, kPoints, piece);
    }
    if (tab == s.size()) break;
    const int stop = nextStop(at);
    // The tab itself is not passed to TextOut, so in opaque mode its gap is painted here.
    if (c->backgroundMode == OPAQUE) FillColor(dc, RECT{at, y, stop, y + m.height}, c->backgroundColor);
    at = stop;
    begin = tab + 1;
  }
  c->textAlign = saved;
  // The width counts from the starting x, tabs included: 100 wide and 16 high gives 0x00100064.
  return WidthAndHeight(at - x, m.height);
}

namespace {

BOOL ArcOrPie(HDC dc, bool pie, int left, int top, int right, int bottom, int startX, int startY, int endX,
              int endY) {
  DeviceContext* c = Context(dc);
  if (!c) return FALSE;
  if (!c->surface) return TRUE;
  const Object* pen = ObjectOf(c->pen);
  const Object* brush = ObjectOf(c->brush);
  // A pen or brush deleted while selected gives null here; the fallbacks are the stock pen's black
  // and width 1 and the stock brush's white.
  const COLORREF penColor = pen ? pen->color : RGB(0, 0, 0);
  const int penWidth = pen ? pen->width : 1;
  const win16::driver::Rect bounds{left + c->originX, top + c->originY, right + c->originX,
                                   bottom + c->originY};
  const int ox = c->originX, oy = c->originY;
  if (pie)
    win16::driver::DrawPie(c->surface, bounds, startX + ox, startY + oy, endX + ox, endY + oy,
                           ToRgb(penColor), penWidth, ToRgb(brush ? brush->color : RGB(255, 255, 255)));
  else
    win16::driver::DrawArc(c->surface, bounds, startX + ox, startY + oy, endX + ox, endY + oy,
                           ToRgb(penColor), penWidth);
  return TRUE;
}

}  // namespace

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int startX, int startY, int endX, int endY) {
  return ArcOrPie(dc, false, left, top, right, bottom, startX, startY, endX, endY);
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int startX, int startY, int endX, int endY) {
  return ArcOrPie(dc, true, left, top, right, bottom, startX, startY, endX, endY);
}
