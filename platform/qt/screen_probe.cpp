// Reads what an X window shows: `screen_probe WINDOW-ID X Y` prints the colour of that pixel
// as RRGGBB; `screen_probe WINDOW-ID --save FILE.png [X Y W H]` saves the window's picture
// (or that part of it), and `screen_probe root --save ...` the whole screen's;
// `screen_probe WINDOW-ID --count RRGGBB X Y W H [RRGGBB X Y W H ...]` prints, for each part,
// how many of its pixels have that colour, all from one picture.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: screen_probe WINDOW-ID X Y | WINDOW-ID --save FILE\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const WId window = std::strcmp(argv[1], "root") == 0 ? 0 : WId(std::strtoull(argv[1], nullptr, 0));
  const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
  if (std::strcmp(argv[2], "--count") == 0) {
    if (argc < 8 || (argc - 3) % 5 != 0) return 2;
    const QImage image = picture.toImage();
    for (int part = 3; part + 4 < argc; part += 5) {
      const unsigned colour = unsigned(std::strtoul(argv[part], nullptr, 16));
      const int x0 = std::atoi(argv[part + 1]), y0 = std::atoi(argv[part + 2]);
      const int w = std::atoi(argv[part + 3]), h = std::atoi(argv[part + 4]);
      long count = 0;
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
          if (image.valid(x, y) && (image.pixel(x, y) & 0xffffff) == colour) ++count;
      std::printf("%s%ld", part == 3 ? "" : " ", count);
    }
    std::printf("\n");
    return 0;
  }
  if (std::strcmp(argv[2], "--save") == 0) {
    QPixmap part = picture;
    if (argc >= 8)
      part = picture.copy(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
    return part.save(argv[3]) ? 0 : 1;
  }
  const QImage image = picture.toImage();
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  if (!image.valid(x, y)) return 1;
  std::printf("%06X\n", unsigned(image.pixel(x, y) & 0xffffff));
  return 0;
}
