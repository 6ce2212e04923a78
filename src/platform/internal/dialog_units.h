// Platform-internal: the dialog font and the conversion of dialog units into pixels.
#pragma once

#include <QFont>

#include <string_view>

namespace vornik::platform::internal {

// The face of this machine that stands in for a Windows face name of a template:
// "ＭＳ Ｐゴシック" becomes IPAPGothic, "ＭＳ ゴシック" IPAGothic; other names stay.
QString MapFaceName(std::string_view face);

// The dialog font of a template. The size is set in pixels, converted from the template's
// points at the 96 dots per inch that the template was laid out for (9 points: 12 pixels),
// so the layout does not shift with the screen's resolution.
QFont DialogFont(std::string_view face, int points);

// The dialog's average character size, as the template format defines its units: the
// average width of the 52 Latin letters, rounded, and the font's height.
struct BaseUnits {
  int x = 1;
  int y = 1;
};
BaseUnits DialogBaseUnits(const QFont& font);

// value * numerator / denominator, rounded half away from zero.
int MulDiv(int value, int numerator, int denominator);

inline int UnitsToPixelsX(int units, const BaseUnits& base) { return MulDiv(units, base.x, 4); }
inline int UnitsToPixelsY(int units, const BaseUnits& base) { return MulDiv(units, base.y, 8); }

}  // namespace vornik::platform::internal
