// The file copier; see copier.h.
#include "installer/copier.h"

#include <cstdio>
#include <string>

#include "installer/gauge.h"
#include "platform/kernel/file.h"

namespace {

constexpr UINT kChunk = 5001;
char transfer[kChunk];  // one buffer for the whole program

void Fail(HWND window, const char* format, const std::string& path, const char* caption) {
  // The path is held whole, however long; the box shows all of it.
  std::string text(format);
  text.replace(text.find("%s"), 2, path);
  MessageBox(window, text.c_str(), caption, MB_OK);
}

}  // namespace

int CopyInstallFile(HWND window, const char* fileName) {
  CopyContext& copy = Install.copy;
  const std::string source = copy.sourceDir + fileName;
  const std::string target = copy.targetDir + fileName;
  char line1[100], line2[100];
  std::snprintf(line1, sizeof line1, "Copying:\t\t%s", source.c_str());
  std::snprintf(line2, sizeof line2, "To:\t\t%s", target.c_str());
  DrawProgress(window, CopyPercentage(copy.bytesCopied), line1, line2);

  const HFILE in = _lopen(source.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (in == HFILE_ERROR) {
    Fail(window, "Could not open %s for reading", source, "File open error");
    return 0;
  }
  const HFILE out = _lcreat(target.c_str(), 0);
  if (out == HFILE_ERROR) {
    _lclose(in);
    Fail(window, "Could not create/open %s for writing", target, "File open error");
    return 0;
  }
  for (;;) {
    const UINT got = _lread(in, transfer, kChunk);
    if (got == UINT(HFILE_ERROR)) {
      Fail(window, "Read from %s failed", source, "Read error");
      _lclose(in);
      _lclose(out);
      return 0;
    }
    // A write that stores fewer bytes than it was given is a full disk: a failure, or a
    // truncated prcmil.exe would be reported as installed.
    const UINT written = _lwrite(out, transfer, got);
    if (written == UINT(HFILE_ERROR) || written != got) {
      Fail(window, "Write to %s failed", target, "Write error");
      _lclose(in);
      _lclose(out);
      return 0;
    }
    copy.bytesCopied += LONG(written);
    DrawProgress(window, CopyPercentage(copy.bytesCopied), line1, line2);
    if (got != kChunk) break;
  }
  _lclose(in);
  if (_lclose(out) != 0) {  // what the disk could not take shows when the file is closed
    Fail(window, "Write to %s failed", target, "Write error");
    return 0;
  }
  return 1;
}
