#include "platform/framework/DisplayPixels.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <string>
#include <vector>

namespace brisolet::platform {

bool ScalesWithScreen(CommandAction action) { return action == CommandAction::Config; }

void ChooseDisplayPixels(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (ScalesWithScreen(ParseCommandLine(args, std::getenv("XSCREENSAVER_WINDOW")).action)) return;
  // Neither a factor of the user's nor one the platform derives from the screen.
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_USE_PHYSICAL_DPI");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

void PrepareForQt(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  ChooseDisplayPixels(argc, argv);
}
}  // namespace brisolet::platform
