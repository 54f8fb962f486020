// The drawing layer through a real window on Qt's offscreen platform: device contexts and
// objects that are stale or foreign, SelectObject, and what FillRect and TextOut put in the
// window's picture, and when it reaches the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/testing/testing.h"
#include "platform/user/windows.h"
#include "tests/support/canvas_class.h"

namespace t = win16::testing;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kYellow = RGB(255, 255, 0),
                   kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0);

class Gdi : public ::testing::Test {
 protected:
  Gdi() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    RegisterCanvasClass("Canvas", kBlack);
  }
  // Runs `draw` on a shown window once it has had its first paint.
  void WithWindow(const std::function<void(HWND)>& draw) {
    const HWND hwnd = CreateWindow("Canvas", "canvas", WS_OVERLAPPEDWINDOW, 10, 20, 320, 240, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    t::RunSteps({[&] { draw(hwnd); }});
    DestroyWindow(hwnd);
  }
  // The box around the pixels of `color` in [x0, x1) x [y0, y1) of the client area.
  static RECT BoxOf(HWND hwnd, COLORREF color, int x0, int y0, int x1, int y1) {
    RECT box{x1, y1, x0, y0};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (t::ClientPixel(hwnd, x, y) == color) {
          box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
          box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }
};

TEST_F(Gdi, StaleAndForeignHandlesGiveTheFailureValue) {
  WithWindow([&](HWND hwnd) {
    const HDC released = GetDC(hwnd);
    ASSERT_TRUE(released);
    ReleaseDC(hwnd, released);
    const HBRUSH deleted = CreateSolidBrush(kRed);
    DeleteObject(deleted);
    const HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    const HBRUSH red = CreateSolidBrush(kRed);
    const RECT r{0, 0, 10, 10};
    TEXTMETRIC tm;
    const HDC dcs[] = {released, nullptr, reinterpret_cast<HDC>(std::uintptr_t(0x1234))};
    for (const HDC dc : dcs) {
      SCOPED_TRACE(std::uintptr_t(dc));
      EXPECT_EQ(SelectObject(dc, pen), nullptr);
      EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
      EXPECT_EQ(SetBkColor(dc, kBlue), COLORREF(0x80000000));
      EXPECT_EQ(SetTextColor(dc, kBlue), COLORREF(0x80000000));
      EXPECT_EQ(SetTextAlign(dc, TA_CENTER), 0u);
      EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
      EXPECT_FALSE(GetTextMetrics(dc, &tm));
      EXPECT_EQ(FillRect(dc, &r, red), 0);
      EXPECT_EQ(ReleaseDC(hwnd, dc), 0);
    }
    // Objects: a deleted brush, a pen where a brush belongs, a context passed as an object.
    const HDC dc = GetDC(hwnd);
    EXPECT_EQ(SelectObject(dc, deleted), nullptr);
    EXPECT_FALSE(DeleteObject(deleted)) << "deleted once";
    EXPECT_EQ(FillRect(dc, &r, deleted), 0);
    EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(pen)), 0);
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(dc)), nullptr);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc)));
    EXPECT_EQ(t::ClientPixel(hwnd, 5, 5), kBlack) << "nothing was drawn";
    ReleaseDC(hwnd, dc);
    DeleteObject(pen);
    DeleteObject(red);
  });
}

TEST_F(Gdi, SelectObjectHandsBackWhatItReplaced) {
  WithWindow([&](HWND hwnd) {
    const HDC dc = GetDC(hwnd);
    const HBRUSH blue = CreateSolidBrush(kBlue), red = CreateSolidBrush(kRed);
    const HPEN pen = CreatePen(PS_SOLID, 3, kBlue);
    const HGDIOBJ stockBrush = SelectObject(dc, blue);
    const HGDIOBJ stockPen = SelectObject(dc, pen);
    ASSERT_TRUE(stockBrush) << "a new context holds a brush";
    ASSERT_TRUE(stockPen) << "and a pen";
    EXPECT_NE(stockBrush, stockPen);
    EXPECT_EQ(SelectObject(dc, red), blue);
    EXPECT_EQ(SelectObject(dc, stockBrush), red);
    EXPECT_EQ(SelectObject(dc, stockPen), pen);
    EXPECT_TRUE(DeleteObject(stockBrush)) << "deleting a stock object is allowed";
    EXPECT_EQ(SelectObject(dc, blue), stockBrush) << "and does nothing";
    ReleaseDC(hwnd, dc);
    for (HGDIOBJ o : {HGDIOBJ(blue), HGDIOBJ(red), HGDIOBJ(pen)}) EXPECT_TRUE(DeleteObject(o));
  });
}

TEST_F(Gdi, FillRectAndTextOutDrawWhereAndHowTheySay) {
  WithWindow([&](HWND hwnd) {
    const HDC dc = GetDC(hwnd);
    const HBRUSH blue = CreateSolidBrush(kBlue);
    const RECT r{10, 20, 30, 25};
    EXPECT_EQ(FillRect(dc, &r, blue), 1);
    // The rectangle's right and bottom edges are not filled.
    const RECT box = BoxOf(hwnd, kBlue, 0, 0, 60, 40);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 25);

    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    SetTextColor(dc, kYellow);
    SetBkColor(dc, kRed);
    const struct {
      UINT align;
      int mode;
      int x;
    } cases[] = {
        {TA_LEFT | TA_TOP, OPAQUE, 160},
        {TA_CENTER | TA_TOP, OPAQUE, 160},
        {TA_RIGHT | TA_TOP, OPAQUE, 160},
        {TA_LEFT | TA_TOP, TRANSPARENT, 160},
    };
    int y = 60;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.align * 10 + c.mode);
      SetTextAlign(dc, c.align);
      SetBkMode(dc, c.mode);
      ASSERT_TRUE(TextOut(dc, c.x, y, "MMMM", 4));
      const RECT text = BoxOf(hwnd, kYellow, 0, y, 320, y + tm.tmHeight);
      const RECT back = BoxOf(hwnd, kRed, 0, y, 320, y + tm.tmHeight);
      ASSERT_LT(text.left, text.right) << "the text is drawn in its colour";
      const int width = text.right - text.left;
      const UINT horizontal = c.align & TA_CENTER;  // TA_RIGHT's bit is one of TA_CENTER's
      if (horizontal == TA_CENTER)
        EXPECT_NEAR((text.left + text.right) / 2, c.x, 2);
      else if (horizontal == TA_RIGHT)
        EXPECT_NEAR(text.right, c.x, 2);
      else
        EXPECT_NEAR(text.left, c.x, 2);
      EXPECT_GE(text.top, y);
      EXPECT_LE(text.bottom, y + tm.tmHeight);
      if (c.mode == OPAQUE) {
        // The cell behind the text, a line high, in the background colour.
        EXPECT_EQ(back.top, y);
        EXPECT_EQ(back.bottom, y + tm.tmHeight);
        EXPECT_GE(back.right - back.left, width);
      } else {
        EXPECT_GT(back.left, back.right) << "a transparent background leaves what was there";
        EXPECT_EQ(t::ClientPixel(hwnd, text.left, y), kBlack);
      }
      y += tm.tmHeight + 4;
    }
    ReleaseDC(hwnd, dc);
    DeleteObject(blue);
  });
}

TEST_F(Gdi, TabbedTextGoesOnFromEachStop) {
  WithWindow([&](HWND hwnd) {
    const HDC dc = GetDC(hwnd);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    SetTextColor(dc, kYellow);
    SetBkMode(dc, TRANSPARENT);
    const int stop = 8 * tm.tmAveCharWidth;  // the default stops
    // A tab that stands on a stop still goes on to the next one: the letter is two stops on.
    const LONG size = TabbedTextOut(dc, 0, 10, "\t\tH", 3, 0, nullptr, 0);  // H: straight stems
    // Where the letter begins: its first pixel that is not the background (its edges are
    // smoothed, so not all of its pixels are the text colour itself).
    RECT x{320, 0, 0, 0};
    for (int px = 0; px < 320 && x.left == 320; ++px)
      for (int py = 10; py < 10 + tm.tmHeight; ++py)
        if (t::ClientPixel(hwnd, px, py) != kBlack) x.left = px, x.right = px + 1;
    ASSERT_LT(x.left, x.right);
    EXPECT_NEAR(x.left, 2 * stop, 2);
    EXPECT_GT(int(LOWORD(DWORD(size))), 2 * stop);
    EXPECT_LT(int(LOWORD(DWORD(size))), 2 * stop + 2 * tm.tmMaxCharWidth);
    ReleaseDC(hwnd, dc);
  });
}

TEST_F(Gdi, APensWidthIsARingAcrossTheEllipsesEdge) {
  // A 3-pixel pen is centred on the edge: a ring three pixels wide across it; a pie's inside
  // is the brush's, an arc's what was there.
  WithWindow([&](HWND hwnd) {
    const HDC dc = GetDC(hwnd);
    const HPEN pen = CreatePen(PS_SOLID, 3, kRed);
    const HBRUSH brush = CreateSolidBrush(kBlue);
    const HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    ASSERT_TRUE(Pie(dc, 20, 20, 121, 121, 120, 70, 120, 70));   // the whole ellipse, centre (70, 70)
    ASSERT_TRUE(Arc(dc, 170, 20, 271, 121, 270, 70, 270, 70));  // the same, centre (220, 70)
    for (const int left : {20, 170}) {
      SCOPED_TRACE(left);
      const int edge = left + 100, centre = left + 50;
      // Across the right edge, a run of the pen's colour as wide as the pen, on the edge.
      int red = 0;
      for (int x = edge - 4; x <= edge + 4; ++x) red += t::ClientPixel(hwnd, x, 70) == kRed;
      EXPECT_EQ(red, 3);
      EXPECT_TRUE(t::ClientPixel(hwnd, edge, 70) == kRed || t::ClientPixel(hwnd, edge + 1, 70) == kRed);
      EXPECT_EQ(t::ClientPixel(hwnd, centre, 70), left == 20 ? kBlue : kBlack);
    }
    SelectObject(dc, oldPen), SelectObject(dc, oldBrush);
    ReleaseDC(hwnd, dc);
    DeleteObject(pen), DeleteObject(brush);
  });
}

TEST_F(Gdi, ReleaseDCPutsTheDrawingOnTheScreenOnceAFrame) {
  // The installer draws its gauge while it dispatches no messages: a ReleaseDC shows what was
  // drawn without waiting for a paint message, but no more often than once a display frame;
  // drawing within one frame goes to the screen together, with the next release after it.
  // A paint's drawing (the band that UpdateWindow erases) never goes on its own.
  const HWND hwnd = CreateWindow("Canvas", "canvas", WS_OVERLAPPEDWINDOW, 10, 20, 320, 240, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  ShowWindow(hwnd, SW_SHOW);
  const HBRUSH white = CreateSolidBrush(kWhite), black = CreateSolidBrush(RGB(0, 0, 0));
  int before = 0;
  t::RunSteps({[&] {
                 const RECT r{0, 0, 20, 20};
                 const auto draw = [&](HBRUSH brush) {
                   const HDC dc = GetDC(hwnd);
                   FillRect(dc, &r, brush);
                   ReleaseDC(hwnd, dc);
                 };
                 usleep(20000);
                 before = t::ScreenPaints(hwnd);
                 const HDC dc = GetDC(hwnd);
                 FillRect(dc, &r, white);
                 EXPECT_EQ(t::ScreenPaints(hwnd), before) << "not before it is released";
                 ReleaseDC(hwnd, dc);
                 EXPECT_EQ(t::ScreenPaints(hwnd), before + 1) << "a frame after the last: at once";
                 draw(black);
                 draw(white);
                 EXPECT_EQ(t::ScreenPaints(hwnd), before + 1) << "within the frame: held";
                 InvalidateRect(hwnd, &r, TRUE);
                 usleep(20000);
                 UpdateWindow(hwnd);
                 EXPECT_EQ(t::ScreenPaints(hwnd), before + 1) << "a paint alone waits for what is drawn next";
                 draw(white);
                 EXPECT_EQ(t::ScreenPaints(hwnd), before + 2)
                     << "the next release after the frame shows it all";
                 EXPECT_EQ(t::ClientPixel(hwnd, 10, 10), kWhite);
                 draw(black);
               },
               [&] {
                 EXPECT_EQ(t::ScreenPaints(hwnd), before + 3)
                     << "the program waited: the last state is shown";
               }});
  DeleteObject(white);
  DeleteObject(black);
  DestroyWindow(hwnd);
}

}  // namespace
