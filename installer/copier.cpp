// The file copier; see copier.h.
#include "installer/copier.h"

#include <string>

#include "installer/testing.h"
#include "platform/kernel/file.h"
#include "platform/kernel/text.h"

namespace {

// The installer's constants were made for three files of 80640 bytes in all: copying ends
// at 95% and the group step shows 100%. Our files are larger, so the running total is first
// scaled to what it would be out of 80640 bytes; for files of exactly that size the figures
// are the constants' own, to the last truncation.
constexpr LONG kPeriodTotal = 80640;
constexpr float kCopyPercentPerByte = 0.0011837122f;
constexpr float kGroupPercentPerByte = 0.0012400794f;

long double Scaled(const CopyContext& copy) {
  const LONG total = copy.totalBytes;
  if (total <= 0 || total == kPeriodTotal) return (long double)copy.bytesCopied;
  return (long double)copy.bytesCopied * (long double)kPeriodTotal / (long double)total;
}

constexpr UINT kChunk = 5001;
char transfer[kChunk];  // one buffer for the whole program

void Fail(HWND window, const char* format, const std::string& path, const char* caption) {
  // The path is held whole, however long; the box shows all of it.
  std::string text(format);
  text.replace(text.find("%s"), 2, path);
  MessageBox(window, text.c_str(), caption, MB_OK);
}

}  // namespace

std::function<void()>& AfterEachCopiedChunk() {
  static std::function<void()> hook;
  return hook;
}

INT16 CopyPercentage(const CopyContext& copy) {
  return INT16(long(Scaled(copy) * (long double)kCopyPercentPerByte));
}

INT16 GroupPercentage(const CopyContext& copy) {
  return INT16(long(Scaled(copy) * (long double)kGroupPercentPerByte));
}

int CopyInstallFile(HWND window, CopyContext& copy, const char* fileName, const CopyProgress& progress) {
  // The source is opened by its real name, and shown lower-cased as the installer shows its
  // folder (two folders may differ only in case: the right one is read).
  const std::string source = copy.sourceDir + fileName;
  const std::string shown = win16::AsciiLowered(source);
  const std::string target = copy.targetDir + fileName;
  // The lines are held whole: a cut could end in half a character.
  const std::string text1 = "Copying:\t\t" + shown, text2 = "To:\t\t" + target;
  const char* const line1 = text1.c_str();
  const char* const line2 = text2.c_str();
  progress(CopyPercentage(copy), line1, line2);

  const HFILE in = _lopen(source.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (in == HFILE_ERROR) {
    Fail(window, "Could not open %s for reading", shown, "File open error");
    return 0;
  }
  // The copy goes into a new file beside the name and takes the name only when it is whole
  // and on the disk: a kill, a full disk or a read error leaves the earlier installation's
  // file as it was, and a link at the name is replaced, never written through.
  const HFILE out = win16::CreateReplacement(target.c_str());
  if (out == HFILE_ERROR) {
    _lclose(in);
    Fail(window, "Could not create/open %s for writing", target, "File open error");
    return 0;
  }
  for (;;) {
    const UINT got = _lread(in, transfer, kChunk);
    if (got == UINT(HFILE_ERROR)) {
      Fail(window, "Read from %s failed", shown, "Read error");
      _lclose(in);
      _lclose(out);  // the unfinished copy goes
      return 0;
    }
    // _lwrite stores every byte or gives the error return: a full disk is a failure here.
    const UINT written = _lwrite(out, transfer, got);
    if (written == UINT(HFILE_ERROR)) {
      Fail(window, "Write to %s failed", target, "Write error");
      _lclose(in);
      _lclose(out);
      return 0;
    }
    copy.bytesCopied += LONG(written);
    progress(CopyPercentage(copy), line1, line2);
    if (AfterEachCopiedChunk()) AfterEachCopiedChunk()();
    if (got != kChunk) break;
  }
  _lclose(in);
  if (!win16::CommitReplacementFile(out)) {  // what the disk could not take shows when it is flushed
    Fail(window, "Write to %s failed", target, "Write error");
    return 0;
  }
  return 1;
}
