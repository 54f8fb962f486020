// A price file converted in blocks against the same file read line by line: any bytes, any
// block size, the CSVs must be equal byte for byte. All in memory and on one thread, with
// the blocks cut exactly as the workers of a real conversion get them, so that the fuzzer
// tries thousands of inputs a second; the threads themselves are the parallel tests' part.
// A Dow Jones CSV must also be the same when no line is decided by the reader's first look,
// and any reader's lines the same whether they are looked at with 16- or 32-byte vectors.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "converter/engine/aol_reader.h"
#include "converter/engine/compuserve_reader.h"
#include "converter/engine/dowjones_reader.h"
#include "converter/engine/testing.h"
#include "fuzz/fuzz_lines.h"

namespace {

template <class Reader>
std::string Csv(const std::string& source, const engine::ConversionPlan& plan,
                engine::Vectors vectors = engine::BestVectors()) {
  // The text in a buffer of its own with the room the line search needs after it.
  std::unique_ptr<char[]> buffer(new char[source.size() + engine::kSourceSlack]);
  std::memcpy(buffer.get(), source.data(), source.size());
  engine::SourceText text(buffer.get(), source.size());
  engine::RecordWriter records({}, engine::CalendarDate{1, 15, 1996});
  Reader reader;
  const bool ok = engine::ConvertSourceInTurn(text, reader, plan, records, vectors);
  std::string csv = ok ? "" : "failed";
  for (const engine::RecordPiece& piece : records.TakePieces()) csv.append(piece.text.get(), piece.length);
  return csv;
}

template <class Reader>
std::string Compare(const std::string& source, size_t blockSize) {
  const std::string one = Csv<Reader>(source, engine::ConversionPlan{1, 0, 0});
  const std::string blocks = Csv<Reader>(source, engine::ConversionPlan{3, blockSize, 0});
  fuzz::Require(one == blocks);
  // The lines looked at with 16-byte vectors as well as with the processor's widest.
  fuzz::Require(Csv<Reader>(source, engine::ConversionPlan{1, 0, 0}, engine::Vectors::Sse2) == one);
  return one;
}

// The Dow Jones reader with no first look: every record then goes by Take and
// WritePriceRecord, not by the first look's run of CSV records.
struct DowJonesWithoutFirstLook : engine::DowJonesReader {
  void Look() = delete;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the reader and the block size; the rest is the price file, up to
  // its first Ctrl-Z, which ends a file's text when it is read.
  const unsigned choice = data[0];
  std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  source = source.substr(0, source.find('\x1a'));
  const size_t blockSize = 1 + (choice >> 2) * 4;
  switch (choice & 3) {
    case 0:
      Compare<engine::AolReader>(source, blockSize);
      break;
    case 1:
      Compare<engine::CompuServeReader>(source, blockSize);
      break;
    default:
      fuzz::Require(Compare<engine::DowJonesReader>(source, blockSize) ==
                    Csv<DowJonesWithoutFirstLook>(source, engine::ConversionPlan{1, 0, 0}));
      break;
  }
  return 0;
}
