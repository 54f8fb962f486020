// WinHelp: the layer's help viewer on an HTML help file.
#include "platform/help/help.h"
#include "platform/help/testing.h"

#include <cctype>

#include "platform/kernel/dospath.h"
#include "platform/kernel/file.h"
#include "platform/kernel/text.h"
#include "platform/qt/driver.h"

namespace win16 {
namespace {

// Finds a topic in the text of an HTML help file and has the driver show the file there. WinHelp
// records the request before anything can fail, then resolves the DOS path, reads the whole file
// and, for HELP_KEY, gets an anchor from FindHelpTopic; an empty anchor names no topic. Trimmed
// copies nothing, so its result is good only as long as the text it was cut from.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

HelpRequest lastRequest;

}  // namespace

// Refers to the one shared record, which the next WinHelp overwrites; copy it to keep it.
const HelpRequest& LastHelpRequest() { return lastRequest; }

bool FindHelpTopic(std::string_view html, std::string_view key, std::string& anchor) {
  const std::string wanted = AsciiLowered(Trimmed(key));
  const std::string_view opening = "<!-- keywords:";
  // The + 1 moves the search past the comment just tried, which would otherwise be found again
  // without end.
  for (size_t at = html.find(opening); at != std::string_view::npos; at = html.find(opening, at + 1)) {
    const size_t close = html.find("-->", at);
    if (close == std::string_view::npos) return false;
    std::string_view list = html.substr(at + opening.size(), close - at - opening.size());
    bool match = false;
    while (!list.empty()) {
      const size_t semicolon = list.find(';');
      // Whole keywords are compared: in "America Online; aol" the key " AOL " matches and
      // "america" does not. For the last keyword `semicolon` is npos, and substr takes the rest.
      if (AsciiLowered(Trimmed(list.substr(0, semicolon))) == wanted) match = true;
      list = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
    }
    if (!match) continue;
    // The first mark after the comment counts, so two keyword comments before one mark both lead
    // to it.
    const size_t name = html.find("<a name=\"", close);
    if (name == std::string_view::npos) return false;
    // 9 is the length of the searched text, up to and including its opening quote.
    const size_t begin = name + 9, end = html.find('"', begin);
    if (end == std::string_view::npos) return false;
    anchor = std::string(html.substr(begin, end - begin));
    return true;
  }
  return false;
}

}  // namespace win16

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, std::uintptr_t data) {
  // Only HELP_KEY makes `data` a pointer; with other commands it is not read as text.
  const char* key = command == HELP_KEY ? reinterpret_cast<const char*>(data) : nullptr;
  win16::lastRequest = {helpFile ? helpFile : "", command, key ? key : ""};
  if (command == HELP_QUIT) {
    // Closing needs no file, and the display is not started just for it.
    if (win16::driver::Started()) win16::driver::CloseHelp();
    return TRUE;
  }
  if (!helpFile || !win16::StartDisplay()) return FALSE;
  std::string host, html;
  if (win16::ResolveDosPath(helpFile, host) != win16::PathLookup::Found) {
    // The viewer says itself that it found no file, and which, as the platform's viewer does.
    const std::string text = std::string("Cannot find the help file ") + helpFile + ".";
    MessageBox(hwnd, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Only a plain file of a help file's size is read: a FIFO would hang the viewer, a huge
  // file take all memory.
  if (!win16::ReadPlainFile(host, win16::kLargestHelpFile, html)) {
    const std::string text =
        std::string("The help file ") + helpFile + " could not be read: " + win16::LastFileError() + ".";
    MessageBox(hwnd, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::string anchor;
  if (command == HELP_KEY) {
    // A key without a topic is no failure: the file is still shown, with no anchor.
    if (!key || !win16::FindHelpTopic(html, key, anchor)) anchor.clear();
  } else if (command != HELP_INDEX && command != HELP_CONTEXT) {
    return FALSE;
  }
  return win16::driver::ShowHelp(host, html, anchor) ? TRUE : FALSE;
}
