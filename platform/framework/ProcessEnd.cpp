#include "platform/framework/ProcessEnd.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#ifndef Q_OS_WIN
#include <xcb/xcb.h>
#endif

namespace brisolet::platform {

bool EndsBeforeToolkitTeardown(CommandAction action) {
#if defined(Q_OS_WIN) || defined(__SANITIZE_ADDRESS__)
  (void)action;
  return false;
#else
  return ShowsSaverWindow(action);
#endif
}

void EndBeforeToolkitTeardown(int status) {
  std::fflush(nullptr);
#ifndef Q_OS_WIN
  // The windows' destruction, still in the connection's buffer, goes to the server before the
  // connection closes: the screen is given back as by a clean end.
  if (qGuiApp != nullptr && QGuiApplication::platformName() == QStringLiteral("xcb"))
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
      if (xcb_connection_t* c = x11->connection()) xcb_flush(c);
#endif
  std::_Exit(status);
}

}  // namespace brisolet::platform
