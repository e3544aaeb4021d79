#include "platform/controls/Label.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace brisolet::platform {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::setAutoSize(bool on) {
  autoSize_ = on;
  AdjustToText();
}

void TLabel::setText(const QString& text) {
  if (pathWidth_ >= 0) {
    pathWidth_ = -1;
    path_.clear();
    setToolTip(QString());
  }
  QLabel::setText(text);
  AdjustToText();
}

void TLabel::SetPathText(const QString& path, int width) {
  path_ = path;
  pathWidth_ = std::max(width, 0);
  setToolTip(path);
  ShowPath();
}

void TLabel::ShowPath() {
  QLabel::setText(ElidePath(path_, fontMetrics(), pathWidth_));
  AdjustToText();
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange) return;
  // The same path takes another width in another font.
  if (pathWidth_ >= 0)
    ShowPath();
  else
    AdjustToText();
}

void TLabel::AdjustToText() {
  if (!autoSize_ || wordWrap()) return;
  resize(sizeHint());
}

QString ElidePath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const QString ellipsis(QChar(0x2026));
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  if (cut < 0) return metrics.elidedText(path, Qt::ElideMiddle, width);
  const QString tail = ellipsis + path.mid(cut);
  // The longest start of the folders that fits beside the file name. The widths grow with the
  // start's length, so the longest one that fits is found by halving.
  const auto fits = [&](qsizetype keep) {
    return metrics.horizontalAdvance(path.left(keep) + tail) <= width;
  };
  if (!fits(0)) return metrics.elidedText(tail, Qt::ElideRight, width);
  qsizetype low = 0;     // fits
  qsizetype high = cut;  // the whole start, which does not fit with the ellipsis either
  while (high - low > 1) {
    const qsizetype mid = low + (high - low) / 2;
    (fits(mid) ? low : high) = mid;
  }
  // A start never ends inside a character made of two UTF-16 units.
  if (low > 0 && path.at(low - 1).isHighSurrogate()) --low;
  return path.left(low) + tail;
}

}  // namespace brisolet::platform
