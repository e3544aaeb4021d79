#include "platform/framework/ScrMonitor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brisolet::platform {

namespace {
constexpr int kCornerPick = 14;  // how far from a screen corner a click still picks it
const QRect kCase(4, 2, 176, 136);
const QRect kScreen(16, 12, 152, 114);

QColor CornerColor(QChar use) {
  if (use == u'Y') return QColor(0, 160, 0);
  if (use == u'N') return QColor(200, 0, 0);
  return {};
}
}  // namespace

TScrMonitor::TScrMonitor(QWidget* parent) : QWidget(parent), screen_(new QWidget(this)) {
  screen_->setObjectName(QStringLiteral("ScreenArea"));
  screen_->setGeometry(kScreen);
  screen_->setAutoFillBackground(true);
  QPalette pal = screen_->palette();
  pal.setColor(QPalette::Window, Qt::black);
  screen_->setPalette(pal);
  // In corner picking the screen is only painted; clicks reach the monitor itself.
  screen_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  screen_->hide();
}

QRect TScrMonitor::ScreenRect() { return kScreen; }

void TScrMonitor::setUse(Use use) {
  use_ = use;
  screen_->setVisible(use_ == smuPreview);
  screen_->setAttribute(Qt::WA_TransparentForMouseEvents, use_ != smuPreview);
  update();
}

void TScrMonitor::setCorners(const QString& corners) {
  corners_ = corners.leftJustified(4, u'-', true);
  update();
}

int TScrMonitor::cornerAt(const QPoint& pos) const {
  if (use_ != smuCorners) return -1;
  const QPoint corners[4] = {kScreen.topLeft(), kScreen.topRight(), kScreen.bottomRight(),
                             kScreen.bottomLeft()};
  for (int i = 0; i < 4; ++i) {
    const QPoint d = pos - corners[i];
    if (std::abs(d.x()) <= kCornerPick && std::abs(d.y()) <= kCornerPick) return i;
  }
  return -1;
}

void TScrMonitor::mousePressEvent(QMouseEvent* event) {
  const int corner = cornerAt(event->position().toPoint());
  if (corner < 0 || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Each click moves the corner on: nothing, start at once, never start, nothing again.
  const QChar now = corners_[corner];
  corners_[corner] = now == u'-' ? u'Y' : now == u'Y' ? u'N' : u'-';
  update();
  emit cornersChanged();
}

void TScrMonitor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor face = palette().color(QPalette::Button);
  const QColor light = palette().color(QPalette::Light);
  const QColor dark = palette().color(QPalette::Dark);
  const QColor shadow = palette().color(QPalette::Shadow);

  // Stand: a neck and a foot below the case.
  const QRect neck(kCase.center().x() - 14, kCase.bottom() + 1, 28, 12);
  const QRect foot(kCase.center().x() - 44, neck.bottom() + 1, 88, 14);
  p.fillRect(neck, face);
  p.setPen(dark);
  p.drawRect(neck.adjusted(0, -1, -1, -1));
  p.fillRect(foot, face);
  p.setPen(light);
  p.drawLine(foot.topLeft(), foot.topRight());
  p.drawLine(foot.topLeft(), foot.bottomLeft());
  p.setPen(shadow);
  p.drawLine(foot.bottomLeft(), foot.bottomRight());
  p.drawLine(foot.topRight(), foot.bottomRight());

  // Case with a raised edge, and a sunken rim around the screen.
  p.fillRect(kCase, face);
  p.setPen(light);
  p.drawLine(kCase.topLeft(), kCase.topRight());
  p.drawLine(kCase.topLeft(), kCase.bottomLeft());
  p.setPen(shadow);
  p.drawLine(kCase.bottomLeft(), kCase.bottomRight());
  p.drawLine(kCase.topRight(), kCase.bottomRight());
  const QRect rim = kScreen.adjusted(-2, -2, 1, 1);
  p.setPen(dark);
  p.drawLine(rim.topLeft(), rim.topRight());
  p.drawLine(rim.topLeft(), rim.bottomLeft());
  p.setPen(light);
  p.drawLine(rim.bottomLeft(), rim.bottomRight());
  p.drawLine(rim.topRight(), rim.bottomRight());
  // A power light.
  p.fillRect(QRect(kCase.right() - 14, kCase.bottom() - 7, 6, 3), QColor(0, 200, 0));

  // The screen: desktop teal, as a monitor picture shows it.
  p.fillRect(kScreen, QColor(0, 128, 128));
  if (use_ == smuCorners) {
    const QPoint corners[4] = {kScreen.topLeft(), kScreen.topRight(), kScreen.bottomRight(),
                               kScreen.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
      const QColor c = CornerColor(corners_[i]);
      if (!c.isValid()) continue;
      // A marker square inside the screen at that corner; "never" is crossed out.
      const int x = i == 0 || i == 3 ? corners[i].x() : corners[i].x() - 9;
      const int y = i == 0 || i == 1 ? corners[i].y() : corners[i].y() - 9;
      const QRect m(x, y, 10, 10);
      p.fillRect(m, c);
      if (corners_[i] == u'N') {
        p.setPen(Qt::white);
        p.drawLine(m.topLeft(), m.bottomRight());
        p.drawLine(m.topRight(), m.bottomLeft());
      }
    }
  }
}

}  // namespace brisolet::platform
