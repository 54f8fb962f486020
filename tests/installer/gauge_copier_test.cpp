// The installer's gauge by the pixels it leaves in its window's picture, and its copier by
// what it copies, counts and says; offscreen, through the real layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "installer/copier.h"
#include "installer/gauge.h"
#include "installer/program.h"
#include "installer/testing.h"
#include "platform/kernel/testing.h"
#include "platform/testing/testing.h"
#include "tests/support/canvas_class.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

namespace t = win16::testing;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0),
                   kWhite = RGB(255, 255, 255);

class Gauge : public ::testing::Test {
 protected:
  Gauge() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    RegisterCanvasClass("Backdrop", kBlack);
    window = CreateWindow("Backdrop", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    t::RunSteps({[] {}});  // the first paint
    layout.clientRect = {0, 0, 600, 400};
    layout.lineHeight = 16;
    layout.charWidth = 7;
  }
  ~Gauge() override { DestroyWindow(window); }
  COLORREF At(int x, int y) { return t::ClientPixel(window, x, y); }
  // Whether the row y holds the colour between x0 and x1.
  bool RowHas(int y, int x0, int x1, COLORREF colour) {
    for (int x = x0; x < x1; ++x)
      if (At(x, y) == colour) return true;
    return false;
  }
  // The first row from y0 down to y1 that holds yellow text, or -1.
  int FirstTextRow(int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (RowHas(y, 0, 600, kYellow)) return y;
    return -1;
  }
  void Paint(const RECT& r, COLORREF colour) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
  }

  HWND window;
  GaugeLayout layout;
  const int cx = 300, cy = 200, r = 100;
};

TEST_F(Gauge, PlacesTheBandTheLinesAndThePercentageByTheClientHeight) {
  Paint({0, 0, 600, 400}, kWhite);  // whatever was there
  DrawProgress(window, layout, 0, "MMMM Installation Starting", "second\tline");
  // The band from cy - 180 to cy - 116 is erased, and nothing outside it.
  EXPECT_EQ(At(5, cy - 180), kBlack);
  EXPECT_EQ(At(5, cy - 117), kBlack);
  EXPECT_EQ(At(5, cy - 181), kWhite);
  EXPECT_EQ(At(5, cy - 116), kWhite);
  // Line 1 within its 16 rows from cy - 172, line 2 from cy - 148, both from x = cx - 140.
  EXPECT_GE(FirstTextRow(cy - 180, cy - 116), cy - 172);
  EXPECT_LT(FirstTextRow(cy - 180, cy - 116), cy - 172 + 16);
  EXPECT_GE(FirstTextRow(cy - 156, cy - 116), cy - 148);
  int leftmost = 600;
  for (int y = cy - 172; y < cy - 156; ++y)
    for (int x = 0; x < leftmost; ++x)
      if (At(x, y) == kYellow) leftmost = x;
  EXPECT_GE(leftmost, cx - 140) << "line 1 starts at cx - 140";
  EXPECT_LE(leftmost, cx - 140 + 3) << "(the first letter's own margin aside)";
  // "0% complete", centred, its top at cy + r + LH.
  const int text = FirstTextRow(cy + r, 400);
  EXPECT_GE(text, cy + 116);
  EXPECT_LT(text, cy + 116 + 16);
  EXPECT_TRUE(RowHas(text + 5, cx - 30, cx + 30, kYellow));
  EXPECT_FALSE(RowHas(text + 5, 0, cx - 80, kYellow));
}

TEST_F(Gauge, TheLineHeightPlacesLineOne) {
  // LH = 15: line 1 lies 67 pixels (4.5 x 15, truncated) above cy - r.
  layout.lineHeight = 15;
  Paint({0, 0, 600, 400}, kBlack);
  DrawProgress(window, layout, 0, "MMMM", "");
  const int row = FirstTextRow(0, cy - r);
  EXPECT_GE(row, cy - r - 67);
  EXPECT_LT(row, cy - r - 67 + 15);
}

TEST_F(Gauge, TheRingOnceAndThePieByPercentage) {
  const auto inside = [&](double degrees) {  // a point halfway out, at an angle from 12 o'clock anticlockwise
    const double a = degrees * M_PI / 180;
    return At(int(cx - std::sin(a) * r / 2), int(cy - std::cos(a) * r / 2));
  };
  DrawProgress(window, layout, 0, "", "");
  EXPECT_EQ(At(cx, cy - r), kBlue) << "the ring, on the first call";
  EXPECT_EQ(At(cx + r, cy), kBlue);
  EXPECT_EQ(inside(45), kBlack) << "no pie at 0%";
  Paint({0, 0, 600, 400}, kBlack);
  DrawProgress(window, layout, 0, "", "");
  EXPECT_EQ(At(cx, cy - r), kBlack) << "the ring is drawn once a run";

  DrawProgress(window, layout, 25, "", "");
  EXPECT_EQ(inside(45), kBlue) << "25%: the upper-left quarter";
  EXPECT_EQ(inside(-45), kBlack);
  EXPECT_EQ(inside(135), kBlack);
  DrawProgress(window, layout, 100, "", "");
  for (double degrees : {45.0, 135.0, 225.0, 315.0}) EXPECT_EQ(inside(degrees), kBlue) << "100%: the disc";
  Paint({0, 0, 600, 400}, kBlack);
  DrawProgress(window, layout, 104, "", "");
  EXPECT_EQ(inside(7), kBlue) << "104%: 14.4 degrees from 12 o'clock";
  EXPECT_EQ(inside(30), kBlack);
  EXPECT_EQ(inside(-10), kBlack);
}

TEST_F(Gauge, EmptyLinesEraseTheBandAndTheTextIsDrawnOverTheLast) {
  DrawProgress(window, layout, 100, "Copying:\t\tsomething long", "To:\t\tsomewhere");
  ASSERT_NE(FirstTextRow(cy - 180, cy - 116), -1);
  DrawProgress(window, layout, 0, "", "");
  EXPECT_EQ(FirstTextRow(cy - 180, cy - 116), -1) << "the earlier lines are gone";
  EXPECT_NE(FirstTextRow(cy + r, 400), -1) << "0% complete over 100% complete";
}

class Copier : public Gauge {
 protected:
  Copier() {
    copy.sourceDir = "T:\\dist\\";
    copy.targetDir = "T:\\target\\";
    fs::create_directories(scratch / "target");
  }
  int Copy(const char* name) {
    return CopyInstallFile(window, copy, name,
                           [this](INT16 percentage, const char* line1, const char* line2) {
                             DrawProgress(window, layout, percentage, line1, line2);
                           });
  }
  ScratchDir scratch;
  CopyContext copy;
};

TEST_F(Copier, CopiesInChunksAndRedrawsAfterEach) {
  const struct {
    size_t size;
    int redraws;
  } cases[] = {{0, 2}, {5001, 3}, {12000, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string bytes(c.size, '\0');
    for (size_t i = 0; i < c.size; ++i) bytes[i] = char(i * 7);
    scratch.Write("dist/file.bin", bytes);
    copy.bytesCopied = 100;
    GaugeTimes() = {};
    EXPECT_EQ(Copy("file.bin"), 1);
    EXPECT_EQ(ReadFileBytes(scratch / "target/file.bin"), bytes);
    EXPECT_EQ(copy.bytesCopied, LONG(100 + c.size));
    EXPECT_EQ(GaugeTimes().redraws, c.redraws) << "n / 5001 + 2";
  }
}

TEST_F(Copier, FailuresSayWhatAndWhere) {
  std::vector<win16::MessageBoxRecord> seen;
  const auto attempt = [&](const char* name) {
    int result = -1;
    t::RunSteps({[&] { result = Copy(name); },
                 [&] {
                   if (t::OpenMessageBox()) seen.push_back(*t::OpenMessageBox());
                   t::PressKey(VK_RETURN);
                 }});
    return result;
  };
  EXPECT_EQ(attempt("missing.txt"), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "File open error");
  EXPECT_EQ(seen[0].text, "Could not open t:\\dist\\missing.txt for reading")
      << "the folder shown lower-cased";
  EXPECT_EQ(seen[0].icon, 0u);
  EXPECT_FALSE(fs::exists(scratch / "target/missing.txt")) << "nothing created at the target";

  // A disk that fills up: the write that cannot store everything is a failure, and the
  // earlier installation's file is still there, whole, with no part of the new one beside it.
  scratch.Write("dist/big.bin", std::string(30000, 'b'));
  scratch.Write("target/big.bin", "the earlier installation's");
  {
    FileSizeLimit disk(10000);
    EXPECT_EQ(attempt("big.bin"), 0);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].caption, "Write error");
  EXPECT_EQ(seen[1].text, "Write to T:\\target\\big.bin failed");
  EXPECT_EQ(ReadFileBytes(scratch / "target/big.bin"), "the earlier installation's");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch / "target"), fs::directory_iterator()), 1)
      << "no partial copy";

  // The last step that can fail: the new file does not take the name (a flush or a rename
  // refused); the copy fails as a write does, and the earlier file stays.
  scratch.Write("dist/last.txt", "new");
  scratch.Write("target/last.txt", "earlier");
  win16::FailReplacementCommits(true);
  EXPECT_EQ(attempt("last.txt"), 0);
  win16::FailReplacementCommits(false);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].caption, "Write error");
  EXPECT_EQ(seen[2].text, "Write to T:\\target\\last.txt failed");
  EXPECT_EQ(ReadFileBytes(scratch / "target/last.txt"), "earlier");
  seen.pop_back();

  fs::create_directory(scratch / "target/taken.txt");  // the target cannot be created
  scratch.Write("dist/taken.txt", "x");
  EXPECT_EQ(attempt("taken.txt"), 0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].caption, "File open error");
  EXPECT_EQ(seen[2].text, "Could not create/open T:\\target\\taken.txt for writing");
}

// A name in the destination that is a hard link to a file elsewhere: the name gets the new
// file, the other file keeps its bytes and its mode, and the program is executable.
TEST_F(Copier, ReplacesAHardLinkedNameAndNeverWritesThroughIt) {
  scratch.Write("dist/readme.txt", "new read me");
  scratch.Write("dist/prcmil.exe", "new program");
  const fs::path precious = scratch.Write("precious.txt", "the user's own");
  fs::permissions(precious, fs::perms(0644));
  for (const char* name : {"readme.txt", "prcmil.exe"}) {
    SCOPED_TRACE(name);
    fs::remove(scratch / "target" / name);
    fs::create_hard_link(precious, scratch / "target" / name);
    EXPECT_EQ(Copy(name), 1);
    EXPECT_EQ(ReadFileBytes(scratch / "target" / name), ReadFileBytes(scratch / "dist" / name));
    EXPECT_EQ(ReadFileBytes(precious), "the user's own");
    EXPECT_EQ(fs::status(precious).permissions(), fs::perms(0644)) << "not made executable";
    EXPECT_EQ(fs::hard_link_count(precious), 1u);
  }
  EXPECT_NE(fs::status(scratch / "target/prcmil.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(scratch / "target/readme.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
}

}  // namespace
