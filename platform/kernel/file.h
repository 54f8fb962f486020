// The kernel's file calls: _lopen, _lcreat, _lread, _lwrite, _llseek, _lclose.
//
// Paths are DOS paths, mapped by the DOS path service (dospath.h). Handles are small
// integers into the layer's own table, so a stale or foreign handle fails with HFILE_ERROR
// instead of touching some other open file. Share modes hold between all programs on the
// machine: a file that one program has opened with OF_SHARE_DENY_WRITE (or exclusively)
// cannot be opened for writing or created over by another until it is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/wintypes.h"

// Access and share modes of _lopen.
inline constexpr int OF_READ = 0x0000;
inline constexpr int OF_WRITE = 0x0001;
inline constexpr int OF_READWRITE = 0x0002;
inline constexpr int OF_SHARE_COMPAT = 0x0000;
inline constexpr int OF_SHARE_EXCLUSIVE = 0x0010;
inline constexpr int OF_SHARE_DENY_WRITE = 0x0020;
inline constexpr int OF_SHARE_DENY_READ = 0x0030;
inline constexpr int OF_SHARE_DENY_NONE = 0x0040;

// Origins of _llseek.
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;

// Opens an existing plain file with an access and a share mode; a directory, a FIFO, a
// device or a socket is refused at once, without waiting for it.
HFILE _lopen(LPCSTR path, int mode);

// Creates a file, or empties an existing plain one, and opens it for writing. A name that is
// a symbolic link is replaced by a new file; what it pointed at is left alone. A new file is named
// in lower case; a name ending in .exe, .com or .bat is made executable. Attribute 1 makes
// the file read-only for later opens; other attributes are ignored.
HFILE _lcreat(LPCSTR path, int attribute);

// Reads up to `count` bytes; gives the number read (0 at the end) or HFILE_ERROR.
UINT _lread(HFILE file, LPVOID buffer, UINT count);

// Writes all `count` bytes; gives `count`, or HFILE_ERROR when not all could be written.
UINT _lwrite(HFILE file, const char* buffer, UINT count);

// Moves the file pointer; gives the new position or HFILE_ERROR.
LONG _llseek(HFILE file, LONG offset, int origin);

// Closes the file; gives 0, or HFILE_ERROR when the handle is not open or the close failed
// (data that could not be written out). A file made by CreateReplacement and not committed
// with CommitReplacementFile is abandoned: it is removed, and the file it was to replace
// stays as it was. That is how a failed copy or conversion is undone.
HFILE _lclose(HFILE file);

namespace win16 {

// DOS's handle 1: _lwrite to it writes to the program's standard output (as it is, never
// replaced); every other call refuses it. A standard output that was closed when the program
// started (OpenStandardStreams) refuses every write.
inline constexpr HFILE kStandardOutput = 1;

// Why the last file call of this thread failed, as a short phrase for a second line under a
// program's message: "no such file", "not a plain file", "No space left on device".
const std::string& LastFileError();

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later ever takes one of them and receives what is meant for a standard
// stream. The program's entry calls it first of all.
void OpenStandardStreams();

// False when standard output was closed when the program started: what is written there
// goes nowhere, and a program that writes its result there has failed.
bool StandardOutputUsable();

// Opens what a program is to write whole at `path`: a FIFO or a character device there (a
// link to one followed) is opened as it is, to be written as a stream, as the shell's ">"
// does, and is never replaced; a plain file, a link or a name not yet there gets a
// replacement (CreateReplacement). Anything else there (a folder, a socket, a block device)
// is refused, as is a file that another program holds with deny-write.
HFILE CreateOutput(LPCSTR path);

// True for a handle of CreateOutput that writes into a FIFO or a device: it is closed with
// _lclose, there being nothing to commit. False for every other handle.
bool IsStream(HFILE file);

// Readies a stream (kStandardOutput, or a handle IsStream says is one) for much writing: a
// pipe's buffer grows to a megabyte where the system lets the program have it (64 KB is the
// default), so that the reader at the other end is woken once a megabyte, not sixteen times.
// Nothing else changes, and a stream that is not a pipe is left as it is.
void ReadyStreamForWriting(HFILE file);

// True when the two open handles (kStandardOutput among them) are the same file, by device
// and inode: standard output appended to the very price file being read.
bool IsSameOpenFile(HFILE a, HFILE b);

// Reads the whole of the plain file at host path `host` into `text`, when it holds at most
// `limit` bytes. False, with `text` empty and LastFileError saying why, for a missing file,
// anything that is no plain file (a FIFO or a device is never waited on), a larger file, or a
// read error: a file that some program merely names is never read without bound.
bool ReadPlainFile(const std::string& host, size_t limit, std::string& text);

// A plain file's bytes, mapped for reading; none for an empty file. The mapping goes with
// the object.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { Release(); }
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
  // Gives the mapping back now; bytes() is empty afterwards.
  void Release();

 private:
  friend bool MapPlainFile(const std::string& host, size_t limit, MappedFile& mapped);
  void* data_ = nullptr;
  size_t size_ = 0;
};

// Maps the plain file at host path `host` of at most `limit` bytes, as ReadPlainFile reads
// one (and fails as it does), without copying it: for a large file read once.
bool MapPlainFile(const std::string& host, size_t limit, MappedFile& mapped);

// The name that `path`'s last component has on the disk, once the file exists: the real
// letter case of a file found case-blind, or the lower case a new file was given. Empty when
// there is no such file.
std::string NameOnDisk(LPCSTR path);

// Creates, open for writing, the file that is to take the place of `path` (which need not
// exist) once it is complete: a new file in the same folder, so that a failed or killed
// writer never leaves a shorter file under `path`, and a link at `path` is replaced rather
// than written through (replace.h). It fails as _lcreat does: no such folder, a folder that
// cannot be written, or a file at `path` that another program holds with deny-write.
HFILE CreateReplacement(LPCSTR path);

// Finishes a file made by CreateReplacement (the handle's form of replace.h's
// CommitReplacement): flushes it to the disk, gives it the mode (and,
// run as root, the owner) of the file it replaces, renames it over that file's name and
// closes the handle. TRUE when `path` now names the new file; on failure the new file is
// removed, `path` is as it was, and the handle is closed all the same.
BOOL CommitReplacementFile(HFILE file);

// The size of the open file in bytes, or -1 when it cannot be told (a handle that is not
// open, or no plain file).
std::int64_t FileSize(HFILE file);

// Reads up to `count` bytes from `offset` of an open file into `buffer` without moving the
// handle's position, as _lread would read them there: gives how many (fewer only at the end
// of the file), or -1 on a read error. Several threads may read one file so at once.
long long ReadFileAt(HFILE file, std::uint64_t offset, char* buffer, size_t count);

// Writes `count` bytes at `offset` of an open file without moving the handle's position:
// true when every byte was written; else errno says why (LastFileError is left alone, so
// that another thread may write elsewhere in the file at once).
bool WriteFileAt(HFILE file, std::uint64_t offset, const char* buffer, size_t count);

// Moves the handle's position to `offset` (past the end leaves a hole to be written); true
// when it moved.
bool SeekFileTo(HFILE file, std::uint64_t offset);

// Host path `host` with its links followed, as far as they lead: the file a link names, or
// the link's own path when it leads nowhere yet.
std::string FollowLinks(const std::string& host);

// Makes the empty plain file at host path `host`, which must not be there yet, not even as a
// link: a lock that a program holds by the file's being there, as GnuCash holds a book by
// "BOOK.LCK". FALSE, with LastFileError saying why ("File exists"), when this call did not
// make it.
BOOL CreateNewFile(const std::string& host);

// Gives the plain file at host path `host` a second name, `copyHost`, which must not be there
// yet: a hard link where the file system makes one, else a copy of its bytes with its mode.
// FALSE, with LastFileError saying why, when `copyHost` does not name the file's bytes; a
// copy that fails on the way leaves nothing behind.
BOOL KeepCopyOf(const std::string& host, const std::string& copyHost);

// True when `path` names the very file that `file` has open (the same file under another
// spelling, letter case or link included).
bool IsOpenFileAt(HFILE file, LPCSTR path);

}  // namespace win16
