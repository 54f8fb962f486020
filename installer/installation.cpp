// What an installation is; see installation.h.
#include "installer/installation.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/kernel/disk.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/file.h"
#include "platform/kernel/text.h"

namespace installation {
namespace {

// SHA-256 (FIPS 180-4), enough of it to hash a file piece by piece.
class Sha256 {
 public:
  // Input is gathered in block_ and hashed each time 64 bytes are there, so the caller's piece
  // sizes don't affect the digest. With 60 bytes waiting, a piece of 10 gives 4 to complete the
  // block, and the other 6 start the next one.
  void Add(const unsigned char* data, size_t size) {
    length_ += std::uint64_t(size) * 8;
    while (size > 0) {
      const size_t n = std::min(size, 64 - used_);
      std::memcpy(block_ + used_, data, n);
      used_ += n, data += n, size -= n;
      if (used_ == 64) Compress(), used_ = 0;
    }
  }
  // Pads through Add and so changes the running state: call it once, after the last Add.
  std::string HexDigest() {
    // Taken before the padding, because Add counts the padding bytes into length_ too.
    const std::uint64_t bits = length_;
    const unsigned char one = 0x80, zero = 0;
    // The padding leaves exactly 8 bytes of a block for the length. After a 3-byte message the
    // 0x80 makes used_ 4, and 52 zeros bring it to 56. If used_ is already past 56, the zeros run
    // on through the next block.
    Add(&one, 1);
    while (used_ != 56) Add(&zero, 1);
    // The length goes in high byte first; its eighth byte fills the block, so the last Compress
    // has run before state_ is read below.
    for (int shift = 56; shift >= 0; shift -= 8) {
      const auto byte = static_cast<unsigned char>(bits >> shift);
      Add(&byte, 1);
    }
    std::string hex;
    char two[3];
    for (const std::uint32_t word : state_)
      for (int shift = 24; shift >= 0; shift -= 8) {
        std::snprintf(two, sizeof two, "%02x", unsigned((word >> shift) & 0xFF));
        hex += two;
      }
    return hex;
  }

 private:
  // n must be 1 to 31, since a shift by 32 is undefined; the callers pass constants from 2 to 25.
  static std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  // Folds the full block_ into state_; resetting used_ is left to Add.
  void Compress() {
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t w[64];
    // Words are read high byte first, whatever the machine's own byte order.
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t(block_[4 * i]) << 24 | std::uint32_t(block_[4 * i + 1]) << 16 |
             std::uint32_t(block_[4 * i + 2]) << 8 | std::uint32_t(block_[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t t1 =
          h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const std::uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The order matters: each variable takes its neighbour's value before that neighbour is
      // overwritten, so e must use d before d becomes c.
      h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d;
    state_[4] += e, state_[5] += f, state_[6] += g, state_[7] += h;
  }

  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block_[64] = {};
  // Bytes waiting in block_; 0 to 63 between calls.
  size_t used_ = 0;
  std::uint64_t length_ = 0;
};

bool IsInstalledName(const std::string& name) {
  for (const char* file : kFiles)
    if (name == file) return true;
  return false;
}

// A manifest is a few lines; anything much larger is none.
constexpr UINT kLargestManifest = 16 << 10;

}  // namespace

// The length is tested first, so the three indexed characters exist. Only the spelling is judged,
// not whether the folder is there.
bool IsInstallationFolder(const std::string& folder) {
  if (folder.size() < 3 || !win16::IsAsciiLetter(folder[0]) || folder[1] != ':' || folder[2] != '\\')
    return false;
  return !win16::HasControlCharacter(folder);
}

// The pointer leads into `files`, so it holds only until that vector changes.
const InstalledFile* Manifest::Find(const std::string& name) const {
  for (const InstalledFile& file : files)
    if (file.name == name) return &file;
  return nullptr;
}

// Sets size and digest only after the whole file was read; a failure leaves `file` as it was, and
// the name is never touched.
bool DescribeFile(const std::string& dosPath, InstalledFile& file) {
  if (win16::DosGetEntry(dosPath.c_str()).kind != win16::DosEntry::File) return false;
  const HFILE in = _lopen(dosPath.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (in == HFILE_ERROR) return false;
  Sha256 hash;
  unsigned char chunk[65536];
  std::uint64_t size = 0;
  bool ok = true;
  for (;;) {
    const UINT got = _lread(in, chunk, sizeof chunk);
    if (got == UINT(HFILE_ERROR)) {
      ok = false;
      break;
    }
    hash.Add(chunk, got);
    size += got;
    // A short read marks the end. A file of exactly 131072 bytes takes a third read, which gives 0
    // bytes and adds nothing to the hash.
    if (got < sizeof chunk) break;
  }
  _lclose(in);
  if (!ok) return false;
  file.size = size;
  file.digest = hash.HexDigest();
  return true;
}

std::string ManifestText(const Manifest& manifest) {
  std::string text = "folder-created=";
  text += manifest.createdFolder ? "yes\n" : "no\n";
  for (const InstalledFile& file : manifest.files)
    text += "file=" + file.name + " " + std::to_string(file.size) + " " + file.digest + "\n";
  return text;
}

// Starts from an empty manifest, so after a false return `manifest` may hold the lines read before
// the bad one. Empty lines are skipped; any other unknown line fails the whole text.
bool ParseManifest(const std::string& text, Manifest& manifest) {
  manifest = Manifest{};
  bool sawFolder = false;
  for (size_t at = 0; at < text.size();) {
    // Without a final newline, find gives npos and the minimum makes the text's end the line's
    // end.
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line == "folder-created=yes" || line == "folder-created=no") {
      manifest.createdFolder = line.back() == 's';
      sawFolder = true;
    } else if (line.rfind("file=", 0) == 0) {
      InstalledFile file;
      // The search starts after "file=", 5 characters. In "file=readme.txt 1834 ..." blank is 15
      // and second is 20, so the size is the 4 characters from 16.
      const size_t blank = line.find(' ', 5),
                   second = line.find(' ', blank == std::string::npos ? 5 : blank + 1);
      if (blank == std::string::npos || second == std::string::npos) return false;
      file.name = line.substr(5, blank - 5);
      const std::string size = line.substr(blank + 1, second - blank - 1);
      file.digest = line.substr(second + 1);
      // At most 19 digits always fit in 64 bits, so std::stoull cannot throw below. The digest
      // check also refuses a line with a further field.
      if (size.empty() || size.size() > 19 || size.find_first_not_of("0123456789") != std::string::npos ||
          file.digest.size() != 64 || file.digest.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
      file.size = std::stoull(size);
      // The first line for a name wins; later ones are dropped. A line with a foreign name must
      // still be well formed to get this far.
      if (IsInstalledName(file.name) && !manifest.Find(file.name)) manifest.files.push_back(file);
    } else if (!line.empty()) {
      return false;
    }
  }
  // The folder line is required, so an empty text is no manifest.
  return sawFolder;
}

bool ReadManifest(const std::string& folder, Manifest& manifest) {
  const std::string path = win16::JoinDosPath(folder, kManifest);
  const win16::DosEntryStatus entry = win16::DosGetEntry(path.c_str());
  if (entry.kind != win16::DosEntry::File || entry.size > kLargestManifest) return false;
  const HFILE in = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (in == HFILE_ERROR) return false;
  // One byte more than the limit, so that a file that grew after the size check shows as 16385
  // bytes and is refused, not cut.
  std::string text(kLargestManifest + 1, '\0');
  const UINT got = _lread(in, text.data(), UINT(text.size()));
  _lclose(in);
  if (got == UINT(HFILE_ERROR) || got > kLargestManifest) return false;
  text.resize(got);
  return ParseManifest(text, manifest);
}

bool WriteManifest(const std::string& folder, const Manifest& manifest) {
  const std::string path = win16::JoinDosPath(folder, kManifest);
  const std::string text = ManifestText(manifest);
  const HFILE out = win16::CreateReplacement(path.c_str());
  if (out == HFILE_ERROR) return false;
  // Closing without the commit gives up the replacement, so an earlier manifest stays in place.
  if (_lwrite(out, text.data(), UINT(text.size())) != UINT(text.size())) {
    _lclose(out);
    return false;
  }
  return win16::CommitReplacementFile(out) == TRUE;
}

}  // namespace installation
