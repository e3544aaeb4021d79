// Prints the screens as Qt sees them on the current display, one a line, the primary first:
// "NAME X Y W H DPR". The display cases check with it that the X server's monitors reach Qt as
// screens of their own, which is what the saver's covers rest on.
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    std::printf("%s %d %d %d %d %g\n", screen->name().toLocal8Bit().constData(), g.x(), g.y(), g.width(),
                g.height(), screen->devicePixelRatio());
  }
  return 0;
}
