// Drawing the frost crystal: a pale disc, six arms with two pairs of branches
// each and a dot at the centre, on a 96-unit square as in frostmark.svg.
#include "app/gui/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace fm {
namespace {

// Supplies the program's icon without needing an image file. DrawCrystal paints the crystal at one
// pixel size, scaling the painter so that the coordinates stay the same for every size, and
// ApplicationIcon collects six such pictures as the fallback for the theme's icon.
QPixmap DrawCrystal(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 96.0, size / 96.0);
  painter.setPen(QPen(QColor(0x14, 0x46, 0x8c), 2));
  painter.setBrush(QColor(0xd6, 0xea, 0xfa));
  // The radius plus half the pen's width reaches 45.5 of the 48 units available, so the outline is
  // not clipped.
  painter.drawEllipse(QPointF(48, 48), 44.5, 44.5);

  const QColor blue(0x18, 0x60, 0xb0);
  const auto at = [](double distance, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    // The painter's y axis points down, so the sine is negated: at(36, 90) is (0, -36), the tip of
    // the upright arm.
    return QPointF(distance * std::cos(radians), -distance * std::sin(radians));
  };
  painter.translate(48, 48);
  for (int arm = 0; arm < 6; ++arm) {
    const double angle = 90 + 60 * arm;
    painter.setPen(QPen(blue, 4.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, 0), at(36, angle));
    painter.setPen(QPen(blue, 3.6, Qt::SolidLine, Qt::RoundCap));
    for (const auto& [distance, length] : {std::pair{16.0, 9.0}, std::pair{26.0, 7.0}}) {
      const QPointF root = at(distance, angle);
      painter.drawLine(root, root + at(length, angle - 60));
      painter.drawLine(root, root + at(length, angle + 60));
    }
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(blue);
  painter.drawEllipse(QPointF(0, 0), 5.5, 5.5);
  return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
  QIcon drawn;
  for (const int size : {16, 24, 32, 48, 64, 96}) drawn.addPixmap(DrawCrystal(size));
  return QIcon::fromTheme(QStringLiteral("frostmark"), drawn);
}

}  // namespace fm
