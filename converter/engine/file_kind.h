// What a price file's first lines say it is.
//
// Each service began its files in a way of its own: America Online with its title, the
// portfolio's line and a column header; CompuServe with its column header; Dow Jones with
// its service's heading and its "Issue" column header. A file given to the reader of one
// service that carries another's signature (and none of its own) is refused, rather than
// read as if its volumes or changes were prices. So are files that are plainly no price
// file at all: UTF-16 text, which no reader can read, and documents (a web page saved as
// HTML, a Markdown text, a script).
// A file with no signature is left to the readers; the conversion then refuses it when it
// yields no price.
#pragma once

#include <string_view>

namespace engine {

enum class FileKind { Unknown, AmericaOnline, CompuServe, DowJones, Utf16Text, Document };

// The bytes of a file's beginning that RecogniseFileKinds looks at.
inline constexpr size_t kSignatureWindow = 4096;

// The kinds whose signatures stand in `head` (a file's first bytes), one bit per FileKind
// (1 << kind); 0 when there is none. Only the first few lines count.
unsigned RecogniseFileKinds(std::string_view head);

// Whether a reader of `own` kind must refuse a file whose signatures are `kinds`: gives the
// kind it looks like instead, or Unknown when the file is the reader's to try.
FileKind ForeignKind(unsigned kinds, FileKind own);

// What the file looks like, for a message: "a Dow Jones price file".
const char* DescribeFileKind(FileKind kind);

}  // namespace engine
