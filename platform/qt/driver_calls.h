// Every call of the display driver (driver.h), as one list: the driver module exports a
// table of them, and the layer's side forwards each call through that table once the
// module is loaded (loader.cpp). A call added to driver.h is added here too. Started, which
// must answer without loading anything, stands apart.
#pragma once

#define WIN16_DRIVER_CALLS(X) \
  X(bool, Start, (const char* platform, const char* programName), (platform, programName)) \
  X(int, CreateSurface, (const SurfaceSpec& spec), (spec)) \
  X(void, DestroySurface, (int surface), (surface)) \
  X(void, ShowSurface, (int surface, bool visible), (surface, visible)) \
  X(void, SetSurfaceRect, (int surface, const Rect& rect), (surface, rect)) \
  X(Rect, FrameOnScreen, (int frame), (frame)) \
  X(void, SetSurfaceText, (int surface, const std::string& text), (surface, text)) \
  X(void, SetMenu, (int frame, const std::vector<MenuEntry>& menu, int height), (frame, menu, height)) \
  X(void, SetEditState, (int surface, const std::string& text, int selectionStart, int selectionEnd), (surface, text, selectionStart, selectionEnd)) \
  X(int, EditPositionAt, (int surface, int x), (surface, x)) \
  X(void, SetButtonDefault, (int surface, bool drawnAsDefault), (surface, drawnAsDefault)) \
  X(bool, ButtonIsDefault, (int surface), (surface)) \
  X(int, OpenMenu, (int frame), (frame)) \
  X(void, ResizeFrame, (int frame, int width, int height), (frame, width, height)) \
  X(void, SetFrameState, (int frame, int state), (frame, state)) \
  X(void, PressScreenKey, (int virtualKey, bool alt), (virtualKey, alt)) \
  X(void, FocusSurface, (int surface), (surface)) \
  X(void, ActivateFrame, (int frame), (frame)) \
  X(void, BlockInput, (int frame, bool blocked), (frame, blocked)) \
  X(void, SetCursorPicture, (int surface, const Picture& picture), (surface, picture)) \
  X(void, GrabMouse, (int surface, bool grab), (surface, grab)) \
  X(void, FillRect, (int frame, const Rect& rect, std::uint32_t rgb), (frame, rect, rgb)) \
  X(void, DrawText, (int frame, int x, int y, const std::string& text, const std::string& fontFace, int fontPoints, std::uint32_t textRgb, bool opaque, std::uint32_t backRgb), (frame, x, y, text, fontFace, fontPoints, textRgb, opaque, backRgb)) \
  X(void, DrawArc, (int frame, const Rect& bounds, int startX, int startY, int endX, int endY, std::uint32_t penRgb, int penWidth), (frame, bounds, startX, startY, endX, endY, penRgb, penWidth)) \
  X(void, DrawPie, (int frame, const Rect& bounds, int startX, int startY, int endX, int endY, std::uint32_t penRgb, int penWidth, std::uint32_t brushRgb), (frame, bounds, startX, startY, endX, endY, penRgb, penWidth, brushRgb)) \
  X(void, Present, (int frame), (frame)) \
  X(void, PresentLater, (int frame), (frame)) \
  X(std::uint32_t, PixelAt, (int frame, int x, int y), (frame, x, y)) \
  X(int, PaintCount, (int frame), (frame)) \
  X(bool, SaveScreenshot, (int frame, const std::string& path), (frame, path)) \
  X(FontMetrics, MeasureFont, (const std::string& face, int points), (face, points)) \
  X(int, TextWidth, (const std::string& face, int points, const std::string& text), (face, points, text)) \
  X(Rect, ScreenRect, (), ()) \
  X(Rect, WorkArea, (), ()) \
  X(int, OpenFileDialog, (const FileDialogSpec& spec), (spec)) \
  X(int, FileDialogOutcome, (int dialog, std::string& chosen), (dialog, chosen)) \
  X(void, CloseFileDialog, (int dialog), (dialog)) \
  X(void, AnswerFileDialog, (int dialog, const std::string& hostPath), (dialog, hostPath)) \
  X(std::string, ClipboardText, (), ()) \
  X(void, SetClipboardText, (const std::string& text), (text)) \
  X(bool, ShowHelp, (const std::string& hostPath, const std::string& anchor), (hostPath, anchor)) \
  X(void, CloseHelp, (), ()) \
  X(bool, HelpShown, (), ()) \
  X(void, SetEventSink, (const EventSink& sink), (sink)) \
  X(void, WaitForEvents, (int timeoutMs), (timeoutMs)) \
  X(void, ProcessEvents, (), ())

#include "platform/qt/driver.h"

namespace win16::driver {

// The driver module's calls, one pointer each.
struct DriverTable {
  bool (*Started)();
#define WIN16_DRIVER_POINTER(Result, Name, Parameters, Arguments) Result(*Name) Parameters;
  WIN16_DRIVER_CALLS(WIN16_DRIVER_POINTER)
#undef WIN16_DRIVER_POINTER
};

}  // namespace win16::driver

// The one symbol the driver module exports: its table.
extern "C" const win16::driver::DriverTable* win16_driver_table();
