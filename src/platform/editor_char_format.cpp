// Character formats of the editor: our record to the toolkit's format and back.
#include "platform/internal/editor_char_format.h"

#include <QBrush>
#include <QColor>
#include <QString>
#include <QStringList>

#include <cmath>

namespace vornik::platform::internal {
namespace {

// The program's name for the Japanese monospace face, which ToTextCharFormat swaps for the family
// in kGothicFamily.
constexpr char kGothicFace[] = "ＭＳ ゴシック";
constexpr char kGothicFamily[] = "IPAGothic";
// Our own format properties: the face as the program named it, and the character set.
constexpr int kFaceNameProperty = QTextFormat::UserProperty + 1;
// User properties sit above every property number the toolkit uses, so these two ids cannot clash
// with its own.
constexpr int kCharSetProperty = QTextFormat::UserProperty + 2;

}  // namespace

QTextCharFormat ToTextCharFormat(const CharFormat& format) {
  QTextCharFormat result;
  const QString face = QString::fromStdString(format.faceName);
  // The family may be swapped, but the property below keeps the face as given, so
  // FromTextCharFormat returns the program's name rather than the substitute.
  result.setFontFamilies(QStringList{format.faceName == kGothicFace ? QString(kGothicFamily) : face});
  result.setProperty(kFaceNameProperty, face);
  // A height of 200 twips sets 10 points; zero or less leaves the size unset, so the font's own
  // size applies.
  if (format.heightTwips > 0) result.setFontPointSize(format.heightTwips / 20.0);
  result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
  result.setFontItalic(format.italic);
  result.setFontUnderline(format.underline);
  result.setFontStrikeOut(format.strikeOut);
  result.setForeground(QColor(RedOf(format.colour), GreenOf(format.colour), BlueOf(format.colour)));
  result.setProperty(kCharSetProperty, int(format.charSet));
  return result;
}

CharFormat FromTextCharFormat(const QTextCharFormat& format, const QFont& widgetFont) {
  CharFormat result;
  if (format.hasProperty(kFaceNameProperty)) {
    result.faceName = format.stringProperty(kFaceNameProperty).toStdString();
  } else {
    const QStringList families = format.fontFamilies().toStringList();
    result.faceName = (families.isEmpty() ? widgetFont.family() : families.front()).toStdString();
  }
  // The widget font stands in for an unset size: a 10.5 point font gives 210 twips.
  const double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : widgetFont.pointSizeF();
  result.heightTwips = static_cast<int>(std::lround(points * 20));
  // Any weight from Bold up counts as bold.
  result.bold = format.fontWeight() >= QFont::Bold;
  result.italic = format.fontItalic();
  result.underline = format.fontUnderline();
  result.strikeOut = format.fontStrikeOut();
  // Without a foreground brush the colour stays 0 from the default record; likewise charSet stays
  // 128 without its property.
  if (format.hasProperty(QTextFormat::ForegroundBrush)) {
    const QColor colour = format.foreground().color();
    result.colour = Rgb(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
  }
  if (format.hasProperty(kCharSetProperty)) result.charSet = uint8_t(format.intProperty(kCharSetProperty));
  return result;
}

}  // namespace vornik::platform::internal
