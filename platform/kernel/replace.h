// Files written whole or not at all.
//
// A file that the programs rewrite (a CSV price file, the settings file) is never changed in
// place: a failed or killed run would leave a shorter file under the name that somebody
// imports or reads, and a name that is a link would be written through to whatever it points
// at. Instead the new content goes into a new file in the same folder, which is flushed to
// the disk and then renamed over the name: readers see the old file or the new one, never a
// mix, and of two writers the one that finishes last wins. The new file has no name while it
// is written where the file system allows it (O_TMPFILE), so a killed writer leaves nothing
// behind; elsewhere, and for the moment between naming it and renaming it, it has a
// temporary name of a fixed pattern. Each new file is locked for as long as its writer
// lives, so the next replacement of the same target clears away the temporary files of
// writers that were killed, and never one still being written. Host paths only; file.h
// gives the programs the same through a file handle.
#pragma once

#include <sys/types.h>

#include <string>

namespace win16 {

struct Replacement {
  int fd = -1;            // the new file, open for writing
  std::string target;     // the name it will take
  std::string temporary;  // its temporary name, or empty while it has none
  // A program: whoever may read the file it replaces may also run the new one, even where
  // that file was not executable (a text file linked in under the program's name).
  bool program = false;
};

// Starts the file that is to replace `target` (which need not exist): a new, empty file in
// the target's folder, open for writing in `r.fd`. `mode` is the mode of a file created
// anew (the umask applies); a file that replaces an existing plain file takes that file's
// mode instead, and its owner when run as root. False, with errno set, when the folder does
// not exist or cannot be written, or the target is a directory.
bool BeginReplacement(const std::string& target, mode_t mode, Replacement& r);

// Flushes the new file to the disk, gives it the mode (and owner) of the file it replaces,
// renames it over the target and closes it. True when the target now names the new file;
// on failure the new file is gone and the target is as it was.
bool CommitReplacement(Replacement& r);

// Closes and removes the new file; the target is as it was.
void AbandonReplacement(Replacement& r);

// Replaces `target` by a file holding `text` (Begin, write, Commit); false, with `target`
// as it was, when any step fails. `mode` is as for BeginReplacement.
bool ReplaceFileWith(const std::string& target, const std::string& text, mode_t mode);

// Removes the temporary files of replacements of `target` whose writers were killed before
// they finished; those of writers still at work are locked and stay. BeginReplacement does
// this first.
void RemoveAbandonedReplacements(const std::string& target);

}  // namespace win16
