#include "platform/framework/DisplayPixels.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/framework/PlatformChoice.h"
#ifdef Q_OS_WIN
#include "platform/os/Win32Host.h"
#endif

#ifndef Q_OS_WIN
#include <unistd.h>
#include <xcb/xcb.h>
#endif

namespace brisolet::platform {

namespace {

#ifndef Q_OS_WIN
xcb_connection_t* g_checkConnection = nullptr;
#endif

// On X11: nothing when the toolkit will find its display, else the line that says why not. Hands
// the toolkit the platform the environment calls for where it would not choose it by itself.
std::optional<std::string> DisplayProblem(const StartLine& line) {
#ifdef Q_OS_WIN
  (void)line;
  return std::nullopt;
#else
  const PlatformEnvironment env = ProcessEnvironment();
  const PlatformChoice choice = ChoosePlatform(line.toolkit.platform, env, LiveUnixSocket);
  if (choice.platform) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*choice.platform));
  if (!choice.onlyX11) return std::nullopt;
  if (env.display == nullptr || *env.display == '\0') return choice.noDisplay;
  xcb_connection_t* c = xcb_connect(env.display, nullptr);
  if (xcb_connection_has_error(c) == 0) {
    // Kept open until the toolkit has its own connection (ToolkitStartWatch's end): an X server
    // whose last client leaves resets itself, and the toolkit's connection would wait for that
    // (some 20 ms on Xvfb) where the saver is the server's only client.
    g_checkConnection = c;
    return std::nullopt;
  }
  xcb_disconnect(c);
  return choice.noDisplay;
#endif
}

#ifndef Q_OS_WIN
QtMessageHandler g_previousHandler = nullptr;

void OnToolkitStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // The toolkit gives up only when no platform it tried could start: the display is missing.
    std::fprintf(stderr, "brisolet: %s\n", ToolkitFoundNoDisplayLine(ProcessEnvironment()).c_str());
    std::fflush(stderr);
    ::_exit(kExitFailed);
  }
  if (g_previousHandler != nullptr) {
    g_previousHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}
#endif

}  // namespace

bool ScalesWithScreen(CommandAction action) { return action == CommandAction::Config; }

void ChooseDisplayPixels(CommandAction action) {
  if (ScalesWithScreen(action)) return;
  // Neither a factor of the user's nor one the platform derives from the screen.
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_USE_PHYSICAL_DPI");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

ToolkitStartWatch::ToolkitStartWatch() {
#ifndef Q_OS_WIN
  g_previousHandler = qInstallMessageHandler(OnToolkitStartMessage);
#endif
}

ToolkitStartWatch::~ToolkitStartWatch() {
#ifndef Q_OS_WIN
  qInstallMessageHandler(g_previousHandler);
  if (g_checkConnection != nullptr) xcb_disconnect(std::exchange(g_checkConnection, nullptr));
#endif
}

namespace {
// A GUI program that Windows started has no standard output or error, so there the usage text
// and the reason a command line is refused are shown in a box; elsewhere they go to the streams only.
void ShowWhereNoStream([[maybe_unused]] const std::string& text, [[maybe_unused]] bool error) {
#ifdef Q_OS_WIN
  if (!win32::HasStandardStream(error)) win32::ShowMessageBox("Brisolet Screen Saver Designer", text, error);
#endif
}
}  // namespace

std::optional<int> PrepareForQt(const StartLine& line, const char* version) {
  switch (line.command.action) {
    case CommandAction::Help:
      std::fputs(UsageText().c_str(), stdout);
      ShowWhereNoStream(UsageText(), false);
      return kExitDone;
    case CommandAction::Version:
      std::printf("brisolet (Brisolet Screen Saver Designer) %s\n", version);
      return kExitDone;
    case CommandAction::UsageError:
      std::fprintf(stderr, "brisolet: %s\n%s", line.command.error.c_str(), UsageText().c_str());
      ShowWhereNoStream(line.command.error + ".\n\n" + UsageText(), true);
      return kExitUsage;
    default:
      break;
  }
  // The program's own X connections go to the server the toolkit is told to use.
  if (line.toolkit.display) qputenv("DISPLAY", QByteArray::fromStdString(*line.toolkit.display));
  if (const std::optional<std::string> problem = DisplayProblem(line)) {
    std::fprintf(stderr, "brisolet: %s\n", problem->c_str());
    return kExitFailed;
  }
  // Everything is drawn in memory and handed over as pixels: no OpenGL on X. On Wayland the saver's
  // full-screen windows have no frame to draw, and the toolkit loads EGL and its driver only to
  // draw frames: the saver goes without both (the designer keeps its frame).
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
#ifdef Q_OS_WIN
  // The forms' text through the same FreeType engine as on Linux: Qt's own Windows engines (GDI,
  // DirectWrite) draw the forms' bold labels in the regular face, under Wine at least.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !line.toolkit.platform)
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
  if (line.command.action == CommandAction::Saver &&
      qEnvironmentVariableIsEmpty("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
  ChooseDisplayPixels(line.command.action);
  return std::nullopt;
}

}  // namespace brisolet::platform
