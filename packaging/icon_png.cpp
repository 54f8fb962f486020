// Draws the converter's own icon (the 32 by 32 picture of its resources) as a PNG file of
// the size asked for, for the desktop's icon theme:
//   icon_png SIZE FILE
// Each pixel of the picture becomes a square of the new size's pixels, taken from the
// nearest one (no smoothing), so that the picture stays as crisp as it was drawn.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "converter/app/pictures.inc"

namespace {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The XPM picture as rows of colours: its header line, one line per colour, then the rows.
bool ReadPicture(const char* const* xpm, int& width, int& height, std::vector<Rgba>& pixels) {
  int colours = 0, perPixel = 0;
  if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || perPixel != 1)
    return false;
  std::map<char, Rgba> palette;
  for (int i = 1; i <= colours; ++i) {
    const std::string line = xpm[i];
    const size_t c = line.find(" c ", 1);
    if (line.empty() || c == std::string::npos) return false;
    const std::string value = line.substr(c + 3);
    Rgba colour;
    if (value != "None") {
      unsigned rgb = 0;
      if (std::sscanf(value.c_str(), "#%6x", &rgb) != 1) return false;
      colour = {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
    }
    palette[line[0]] = colour;
  }
  pixels.clear();
  for (int y = 0; y < height; ++y) {
    const char* row = xpm[1 + colours + y];
    if (int(std::strlen(row)) != width) return false;
    for (int x = 0; x < width; ++x) {
      const auto found = palette.find(row[x]);
      if (found == palette.end()) return false;
      pixels.push_back(found->second);
    }
  }
  return true;
}

void PutBig32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, std::uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBig32(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit RGBA PNG of `size` by `size` pixels.
bool Encode(const std::vector<Rgba>& pixels, int width, int height, int size, std::string& png) {
  std::string raw;
  for (int y = 0; y < size; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < size; ++x) {
      const Rgba& p = pixels[size_t(y * height / size) * size_t(width) + size_t(x * width / size)];
      raw += char(p.r);
      raw += char(p.g);
      raw += char(p.b);
      raw += char(p.a);
    }
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packedSize);
  std::string header;
  PutBig32(header, std::uint32_t(size));
  PutBig32(header, std::uint32_t(size));
  // 8 bits a channel, RGBA, deflate, adaptive filtering (each row says its own), no interlace.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_png SIZE FILE\n");
    return 2;
  }
  const int size = std::atoi(argv[1]);
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
  if (size < 1 || size > 1024) {
    std::fprintf(stderr, "icon_png: no size %s\n", argv[1]);
    return 2;
  }
  std::string png;
  if (!ReadPicture(kIconPicture, width, height, pixels) || !Encode(pixels, width, height, size, png)) {
    std::fprintf(stderr, "icon_png: the icon could not be drawn\n");
    return 1;
  }
  FILE* file = std::fopen(argv[2], "wb");
  if (!file || std::fwrite(png.data(), 1, png.size(), file) != png.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "icon_png: could not write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
