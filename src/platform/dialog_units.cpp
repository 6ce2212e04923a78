// The dialog font and dialog units.
#include "platform/internal/dialog_units.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vornik::platform::internal {
namespace {

constexpr int kTemplateDotsPerInch = 96;
constexpr int kPointsPerInch = 72;

}  // namespace

// Two template face names are replaced by other family names. Any other name passes through
// unchanged.
QString MapFaceName(std::string_view face) {
  const QString name = QString::fromUtf8(face.data(), qsizetype(face.size()));
  if (name == QStringLiteral("ＭＳ Ｐゴシック")) {
    return QStringLiteral("IPAPGothic");
  }
  if (name == QStringLiteral("ＭＳ ゴシック")) {
    return QStringLiteral("IPAGothic");
  }
  return name;
}

QFont DialogFont(std::string_view face, int points) {
  QFont font(MapFaceName(face));
  // Points are converted at 96 dots per inch with rounding, so 9 points become 12 pixels and 10
  // points become 13. The size is at least 1 pixel.
  font.setPixelSize(std::max(1, MulDiv(points, kTemplateDotsPerInch, kPointsPerInch)));
  return font;
}

BaseUnits DialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  BaseUnits base;
  // The average width of the 52 letters is rounded to the nearest pixel: 390 pixels give (390 +
  // 26) / 52 = 8. Both units are at least 1.
  base.x = std::max(1, (letters + 26) / 52);
  base.y = std::max(1, metrics.height());
  return base;
}

int MulDiv(int value, int numerator, int denominator) {
  if (denominator == 0) {
    return -1;
  }
  // The product is computed in 64 bits so it cannot overflow. Halves round away from zero, so
  // MulDiv(-3, 1, 2) gives -2, and a zero denominator gives -1.
  const int64_t product = int64_t(value) * numerator;
  const int64_t half = std::abs(int64_t(denominator)) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const int64_t magnitude = (std::abs(product) + half) / std::abs(int64_t(denominator));
  return int(negative ? -magnitude : magnitude);
}

}  // namespace vornik::platform::internal
