// The display driver's painting: drawing into a frame's backing image, and putting what was
// drawn on the screen, at most once a display frame.
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/qt/driver_internal.h"

namespace win16::driver {

void FillRect(int id, const Rect& r, std::uint32_t rgb) {
  Surface* s = Find(id);
  if (!s || s->backing.isNull()) return;
  QPainter painter(&s->backing);
  painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), Color(rgb));
  Touch(*s, QRect(r.left, r.top, r.Width(), r.Height()));
}

void DrawText(int id, int x, int y, const std::string& text, const std::string& face, int points,
              std::uint32_t textRgb, bool opaque, std::uint32_t backRgb) {
  Surface* s = Find(id);
  if (!s || s->backing.isNull()) return;
  QPainter painter(&s->backing);
  const QFont font = Font(face, points);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QString t = QString::fromStdString(text);
  if (opaque) painter.fillRect(QRect(x, y, metrics.horizontalAdvance(t), metrics.height()), Color(backRgb));
  painter.setPen(Color(textRgb));
  painter.drawText(x, y + metrics.ascent(), t);
  Touch(*s, QRect(x, y, metrics.horizontalAdvance(t), metrics.height())
                .united(metrics.boundingRect(t).translated(x, y + metrics.ascent())));
}

namespace {

// The angles of a radial through (x, y) and the span from start to end, in Qt's 1/16
// degrees counter-clockwise from 3 o'clock: parametric on the ellipse, as Qt measures them.
void Angles(const Rect& b, int startX, int startY, int endX, int endY, int& start, int& span) {
  const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
  const double a = std::max(1.0, b.Width() / 2.0), r = std::max(1.0, b.Height() / 2.0);
  const double from = std::atan2(-(startY - cy) / r, (startX - cx) / a);
  const double to = std::atan2(-(endY - cy) / r, (endX - cx) / a);
  double sweep = to - from;
  while (sweep <= 0) sweep += 2 * M_PI;  // equal radials: the whole way round
  start = int(std::lround(from * 180 / M_PI * 16));
  span = int(std::lround(sweep * 180 / M_PI * 16));
}

QPen Pen(std::uint32_t rgb, int width) {
  QPen pen(Color(rgb));
  pen.setWidth(std::max(1, width));
  return pen;
}

// An arc, or a pie filled with `brushRgb` when it has one, on a frame's backing image.
void DrawArcOrPie(int id, const Rect& b, int startX, int startY, int endX, int endY, std::uint32_t penRgb,
                  int penWidth, const std::uint32_t* brushRgb) {
  Surface* s = Find(id);
  if (!s || s->backing.isNull()) return;
  int start = 0, span = 0;
  Angles(b, startX, startY, endX, endY, start, span);
  QPainter painter(&s->backing);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Pen(penRgb, penWidth));
  const QRect bounds(b.left, b.top, b.Width(), b.Height());
  if (!brushRgb) {
    painter.drawArc(bounds, start, span);
  } else {
    painter.setBrush(QBrush(Color(*brushRgb)));
    if (span >= 360 * 16)
      painter.drawEllipse(bounds);
    else
      painter.drawPie(bounds, start, span);
  }
  Touch(*s, bounds.adjusted(-penWidth, -penWidth, penWidth, penWidth));
}

}  // namespace

void DrawArc(int id, const Rect& b, int startX, int startY, int endX, int endY, std::uint32_t penRgb,
             int penWidth) {
  DrawArcOrPie(id, b, startX, startY, endX, endY, penRgb, penWidth, nullptr);
}

void DrawPie(int id, const Rect& b, int startX, int startY, int endX, int endY, std::uint32_t penRgb,
             int penWidth, std::uint32_t brushRgb) {
  DrawArcOrPie(id, b, startX, startY, endX, endY, penRgb, penWidth, &brushRgb);
}

namespace {

// The screen shows what was drawn, not each step of drawing it: what a frame's picture
// gained goes to the screen at most once a display frame, and the latest state always
// does, at the latest when the program next waits for input.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

void Flush(Surface& s) {
  s.presentDue = false;
  s.lastPresent = std::chrono::steady_clock::now();
  if (!s.client || s.dirty.isEmpty()) return;
  const QRect part = s.dirty.intersected(s.client->rect());
  s.dirty = QRect();
  if (!part.isEmpty()) s.client->repaint(part);
}

// Arms the frame's timer, which puts its pending drawing on the screen when the frame is over
// and the program runs its events.
void SchedulePresent(int id, Surface& s) {
  s.presentDue = true;
  if (!s.presentTimer) {
    s.presentTimer = new QTimer(s.client);
    s.presentTimer->setSingleShot(true);
    QObject::connect(s.presentTimer, &QTimer::timeout, [id] {
      if (Surface* due = Find(id); due && due->presentDue) Flush(*due);
    });
  }
  if (!s.presentTimer->isActive()) s.presentTimer->start(kFrameInterval);
}

}  // namespace

// Puts the frames' pending drawing on the screen: all of it before the program waits, and
// what is due (its frame is over) whenever Qt's events are run.
void FlushAll(bool dueOnly) {
  const auto now = std::chrono::steady_clock::now();
  for (auto& [id, s] : surfaces)
    if ((s.presentDue || !s.dirty.isEmpty()) && (!dueOnly || now - s.lastPresent >= kFrameInterval)) Flush(s);
}

// Only what was drawn goes to the screen (the gauge redraws a band and a disc, not the whole
// backdrop, a hundred times an installation), and no more often than the screen shows it: a
// redraw that erases a band and writes it again within one frame never shows it blank.
void Present(int id) {
  Surface* s = Find(id);
  if (!s || !s->client || s->dirty.isEmpty()) return;
  if (std::chrono::steady_clock::now() - s->lastPresent >= kFrameInterval)
    Flush(*s);
  else
    SchedulePresent(id, *s);  // the next present after this frame, or the next wait, shows it
}

// A paint's drawing, which the program may well go on with at once (a band erased, then
// written): it goes to the screen with the next present after this frame, or when the
// program waits, never on its own.
void PresentLater(int id) {
  Surface* s = Find(id);
  if (s && s->client && !s->dirty.isEmpty()) SchedulePresent(id, *s);
}

int PaintCount(int id) {
  const Surface* s = Find(id);
  return s ? s->paints : 0;
}

std::uint32_t PixelAt(int id, int x, int y) {
  Surface* s = Find(id);
  if (!s || s->backing.isNull() || !s->backing.valid(x, y)) return 0;
  return s->backing.pixel(x, y) & 0xffffff;
}

bool SaveScreenshot(int id, const std::string& path) {
  Surface* s = Find(id);
  return s && s->widget->grab().save(QString::fromStdString(path));
}

}  // namespace win16::driver
