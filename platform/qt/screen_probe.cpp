// Reads what an X window shows: `screen_probe WINDOW-ID X Y` prints the colour of that pixel
// as RRGGBB; `screen_probe WINDOW-ID --save FILE.png [X Y W H]` saves the window's picture
// (or that part of it), and `screen_probe root --save ...` the whole screen's.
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
  if (std::strcmp(argv[2], "--save") == 0) {
    QPixmap part = picture;
    if (argc >= 8) part = picture.copy(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
    return part.save(argv[3]) ? 0 : 1;
  }
  const QImage image = picture.toImage();
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  if (!image.valid(x, y)) return 1;
  std::printf("%06X\n", unsigned(image.pixel(x, y) & 0xffffff));
  return 0;
}
