// The test driver; see testing.h.
#include "platform/testing/testing.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <thread>

#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/qt/driver.h"

namespace win16::testing {
namespace {

// The steps still to play, front first. RunProgram and RunSteps share it, so installing a script
// drops whatever an earlier one left.
std::deque<Step> script;

void Install(std::vector<Step> steps) {
  script.assign(steps.begin(), steps.end());
  SetIdleHook([] {
    if (script.empty()) return false;
    // Taken off the queue before it runs, because a step may change the script: a WaitFor step
    // pushes its retry to the front, and popping afterwards would remove that retry.
    Step step = std::move(script.front());
    script.pop_front();
    step();
    return true;
  });
}

std::uintptr_t Owner(HWND hwnd) { return std::uintptr_t(hwnd); }

}  // namespace

int RunProgram(Entry entry, const ResourceTable& resources, const std::string& commandLine,
               std::vector<Step> steps, bool laterInstance) {
  UseProgramResources(&resources);
  Install(std::move(steps));
  // The arguments as a shell would give the command line's words, and the text as the
  // program entry joins them.
  const std::vector<std::string> words = SplitAtSpaces(commandLine);
  // These point into the strings of `words`, which must stay alive and unchanged until the entry
  // returns.
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());
  SetProgramArguments(int(arguments.size()), arguments.data());
  // A copy, because the entry takes a writable string.
  std::string text = commandLine;
  // The handles are mere markers: a null previous instance means the first one, any other value a
  // later one.
  HINSTANCE previous = laterInstance ? reinterpret_cast<HINSTANCE>(2) : nullptr;
  const int result = entry(reinterpret_cast<HINSTANCE>(1), previous, text.data(), SW_SHOWNORMAL);
  // Steps left unplayed stay in the script, but without the hook no later message loop runs them.
  SetIdleHook(nullptr);
  return result;
}

// Condition and step are captured by value, so each retry carries its own copies. Returning
// between tries lets the program's own loop handle its messages and timers.
Step WaitFor(std::function<bool()> condition, Step then) {
  return [condition, then] {
    if (condition()) {
      then();
      return;
    }
    // Not yet: look again after a while, before any later step.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    script.push_front(WaitFor(condition, then));
  };
}

std::string ActiveTitle() { return GetActiveWindow() ? TextOf(GetActiveWindow()) : std::string(); }

void RunSteps(std::vector<Step> steps) {
  // A window of the test's own ends the loop with the last step.
  steps.push_back([] { PostQuitMessage(0); });
  Install(std::move(steps));
  MSG msg;
  // The steps run from the idle hook while GetMessage waits; the quit message posted by the added
  // last step makes it return 0.
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  SetIdleHook(nullptr);
}

void PressKey(WORD virtualKey, char32_t character, bool shift, bool alt) {
  // Keys that type a character get it here when the caller gave none; others, such as the arrows,
  // go without one.
  if (!character) {
    switch (virtualKey) {
      case VK_RETURN:
        character = '\r';
        break;
      case VK_ESCAPE:
        character = 27;
        break;
      case VK_TAB:
        character = '\t';
        break;
      case VK_BACK:
        character = 8;
        break;
      case VK_SPACE:
        character = ' ';
        break;
    }
  }
  LayerEventSink().key(0, true, virtualKey, int(character), alt, shift);
  // The release carries no character, so only the press can type.
  LayerEventSink().key(0, false, virtualKey, 0, alt, shift);
}

void TypeText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    // One character at a time, as the keyboard gives them: its code point.
    const char c = text[i];
    // At least 1, so that the loop moves on whatever the byte is.
    const int length = std::max(1, Utf8SequenceLength(c));
    // The mask keeps the lead byte's payload bits. For C3 A9, length 2 gives mask 1F and 3, then
    // (3 << 6) | 29 is E9, "é".
    char32_t point = length == 1 ? char32_t(static_cast<unsigned char>(c))
                                 : char32_t(static_cast<unsigned char>(c) & (0x7F >> length));
    for (int k = 1; k < length && i + size_t(k) < text.size(); ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
    i += size_t(length);
    WORD vk = 0;
    // "a" and "A" press the same key, 0x41, without shift; only the character differs. Characters
    // not listed here go with key 0.
    if (IsAsciiLetter(c) || IsAsciiDigit(c))
      vk = WORD(AsciiUpper(c));
    else if (c == '+' || c == '=')
      vk = 0xBB;
    else if (c == '-')
      vk = 0xBD;
    else if (c == '/')
      vk = 0xBF;
    else if (c == ' ')
      vk = VK_SPACE;
    PressKey(vk, point);
  }
}

void ChooseMenuCommand(HWND frame, int command) { LayerEventSink().menuCommand(Owner(frame), command); }
void ClickButton(HWND button) { LayerEventSink().buttonClicked(Owner(button)); }
void ClickAt(HWND hwnd, int x, int y) {
  LayerEventSink().mouse(Owner(hwnd), WM_LBUTTONDOWN, x, y);
  LayerEventSink().mouse(Owner(hwnd), WM_LBUTTONUP, x, y);
}
void DragAcross(HWND hwnd, int fromX, int toX, int y) {
  LayerEventSink().mouse(Owner(hwnd), WM_LBUTTONDOWN, fromX, y);
  // Passes through the middle first: a drag from 10 to 50 reports 30, then 50.
  LayerEventSink().mouse(Owner(hwnd), WM_MOUSEMOVE, (fromX + toX) / 2, y);
  LayerEventSink().mouse(Owner(hwnd), WM_MOUSEMOVE, toX, y);
  LayerEventSink().mouse(Owner(hwnd), WM_LBUTTONUP, toX, y);
}
void DoubleClickAt(HWND hwnd, int x, int y) {
  ClickAt(hwnd, x, y);
  // The second press arrives as the double click itself, in place of another button-down.
  LayerEventSink().mouse(Owner(hwnd), WM_LBUTTONDBLCLK, x, y);
  LayerEventSink().mouse(Owner(hwnd), WM_LBUTTONUP, x, y);
}
void CloseBox(HWND frame) { LayerEventSink().close(Owner(frame)); }
void SetClipboard(const std::string& text) { driver::SetClipboardText(text); }

namespace {

// 0 when the window has no surface, which the readers below test before asking the driver.
int SurfaceOf(HWND hwnd) { return SurfaceOfWindow(hwnd); }

}  // namespace

void PressKeyOnScreen(WORD virtualKey, bool alt) { driver::PressScreenKey(virtualKey, alt); }
void ResizeOnScreen(HWND frame, int width, int height) {
  driver::ResizeFrame(SurfaceOf(frame), width, height);
}
void SetStateOnScreen(HWND frame, int showState) {
  driver::SetFrameState(SurfaceOf(frame), showState == SW_SHOWMINIMIZED   ? 1
                                          : showState == SW_SHOWMAXIMIZED ? 2
                                                                          : 0);
}
bool DrawnAsDefault(HWND button) { return SurfaceOf(button) && driver::ButtonIsDefault(SurfaceOf(button)); }
int OpenMenuOf(HWND frame) { return SurfaceOf(frame) ? driver::OpenMenu(SurfaceOf(frame)) : -1; }

std::string TextOf(HWND hwnd) {
  if (!IsWindow(hwnd)) return {};
  // One extra byte for the terminator; the resize then cuts to the count copied, so "Open" takes 5
  // bytes and ends with 4.
  std::string text(size_t(GetWindowTextLength(hwnd)) + 1, '\0');
  text.resize(size_t(GetWindowText(hwnd, text.data(), int(text.size()))));
  return text;
}

std::pair<int, int> SelectionOf(HWND edit) { return EditSelection(edit); }

COLORREF ClientPixel(HWND frame, int x, int y) {
  // No colour made by RGB equals this, as RGB leaves the top byte zero.
  if (!SurfaceOf(frame)) return COLORREF(-1);
  const std::uint32_t rgb = driver::PixelAt(SurfaceOf(frame), x, y);
  // The driver has red in the high byte, COLORREF in the low one: FF8000 becomes 0080FF.
  return RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
}

int ScreenPaints(HWND frame) { return SurfaceOf(frame) ? driver::PaintCount(SurfaceOf(frame)) : 0; }

bool HelpViewerShown() { return driver::Started() && driver::HelpShown(); }

void ForgetEarlierTests() {
  ClearMessageBoxHistory();
  if (HelpViewerShown()) driver::CloseHelp();
}

const MessageBoxRecord* OpenMessageBox() {
  const auto& open = OpenMessageBoxes();
  // With several boxes open, the last in the list counts.
  return open.empty() ? nullptr : &open.back();
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return MessageBoxHistory(); }

}  // namespace win16::testing
