#include "motion/CircleMotion.h"

#include <algorithm>
#include <cmath>

#include "motion/Arithmetic.h"

namespace brisolet::motion {

namespace {

// cos(angle) * radius + half(c) - half(o), truncated: the centre offsets are added one after the
// other, as floating-point values, so that no integer sum of them can overflow.
std::int32_t OrbitCoordinate(double trig, double radius, std::int32_t container, std::int32_t object) {
  return TruncToInt32(trig * radius + static_cast<double>(Half(container)) -
                      static_cast<double>(Half(object)));
}

}  // namespace

float CircleAngle(std::int32_t count) {
  return static_cast<float>(static_cast<double>(WrapMul(2, count)) * kPi / 360.0);
}

std::int32_t SpiralTurns(std::int32_t circleCenterNo) { return std::max<std::int32_t>(1, circleCenterNo); }

std::int32_t PreviewCountdown(std::int32_t turns, std::int32_t radius) {
  if (radius < 1) return -1;
  return WrapMul(SpiralTurns(turns), 360) / radius;
}

void CircleStart(PreviewCircleMotion& m, std::int32_t diaMeter, std::int32_t diaMeter1) {
  m.count = 0;
  m.curX = diaMeter;
  m.curY = diaMeter1;
}

void ArmSpiral(PreviewCircleMotion& m, bool& spiral, std::int32_t turns, std::int32_t diaMeter,
               std::int32_t diaMeter1, bool ellipse) {
  m.cdX = PreviewCountdown(turns, diaMeter);
  m.cdY = PreviewCountdown(turns, diaMeter1);
  m.count = 0;
  m.curX = diaMeter;
  m.curY = ellipse ? diaMeter1 : diaMeter;
  spiral = true;
}

void DisarmSpiral(PreviewCircleMotion& m, bool& spiral, std::int32_t diaMeter, std::int32_t diaMeter1,
                  bool ellipse) {
  m.cdX = -1;
  m.cdY = -1;
  m.curX = diaMeter;
  m.curY = ellipse ? diaMeter1 : diaMeter;
  spiral = false;
}

void PreviewCircleStep(PreviewCircleMotion& m, Position& pos, const PreviewCircleSettings& s, std::int32_t cw,
                       std::int32_t ch) {
  const double rx = m.curX;
  const double ry = m.curY;

  m.count = WrapAdd(m.count, 1);
  std::int32_t limit = 361;
  if (s.spiral) {
    limit = WrapMul(361, SpiralTurns(s.turns));
    m.cdX = WrapSub(m.cdX, 1);
    m.cdY = WrapSub(m.cdY, 1);
  }
  if (m.count == limit) {
    m.count = 0;
    m.curX = s.diaMeter;
    m.curY = s.diaMeter1;
  }

  const double angle = CircleAngle(m.count);
  pos.x = OrbitCoordinate(std::cos(angle), rx, cw, kLogoWidth);
  pos.y = OrbitCoordinate(std::sin(angle), ry, ch, kLogoHeight);

  // The countdown fires on a reset tick too, so a new cycle can start one pixel short.
  if (m.cdX == 0) {
    m.curX = WrapSub(m.curX, 1);
    m.cdX = PreviewCountdown(s.turns, s.diaMeter);
  }
  if (m.cdY == 0) {
    m.curY = WrapSub(m.curY, 1);
    m.cdY = PreviewCountdown(s.turns, s.diaMeter1);
  }
}

void ScreenCircleSetup(ScreenCircleMotion& m, std::int32_t cw, std::int32_t ch, std::int32_t diaMeter,
                       std::int32_t diaMeter1, std::int32_t turns, bool spiral) {
  m.DX = WrapMul(cw / kPreviewWidth, diaMeter);
  m.DY = WrapMul(ch / kPreviewHeight, diaMeter1);
  m.rx = static_cast<float>(m.DX);
  m.ry = static_cast<float>(m.DY);
  m.N = turns;
  m.spiral = spiral;
}

void ScreenCircleStep(ScreenCircleMotion& m, Position& pos, std::int32_t cw, std::int32_t ch, std::int32_t w,
                      std::int32_t h) {
  const double rx = m.rx;
  const double ry = m.ry;

  m.CircleFinished = false;
  m.count = WrapAdd(m.count, 1);
  float limit = 721.0F;
  if (m.spiral) {
    limit = static_cast<float>(static_cast<double>(SpiralTurns(m.N)) * 721.0);
    m.rx = static_cast<float>(rx - static_cast<double>(m.DX) / static_cast<double>(limit));
    m.ry = static_cast<float>(ry - static_cast<double>(m.DY) / static_cast<double>(limit));
  }
  if (static_cast<double>(m.count) == static_cast<double>(limit)) {
    m.count = 0;
    if (m.spiral) {
      // The finished tick: the saver's image drawing skips the image on it, so the object vanishes
      // from the inner orbit and returns on the outer one with the next tick.
      m.rx = static_cast<float>(m.DX);
      m.ry = static_cast<float>(m.DY);
      m.CircleFinished = true;
      return;
    }
  }

  // Each angle is held for two ticks.
  const double angle = CircleAngle(m.count / 2);
  pos.x = OrbitCoordinate(std::cos(angle), rx, cw, w);
  pos.y = OrbitCoordinate(std::sin(angle), ry, ch, h);
}

}  // namespace brisolet::motion
