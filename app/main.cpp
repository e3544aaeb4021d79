// The entry point: the termination signals caught first, the command line read once, the answers that
// need no display, the application title, the four forms in their order, the event loop. The application
// keeps the command line; the framework presents the form of its mode. The exit status is 0 for every end of
// a mode, after an error box too; a command line that cannot be understood ends with 2, a missing display or
// window to draw into with 1.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "design/SavedDesignStore.h"
#include "designer/AllertForm.h"
#include "designer/ConfigForm.h"
#include "platform/controls/ClassicStyle.h"
#include "platform/controls/Guard.h"
#include "platform/framework/Application.h"
#include "platform/framework/DisplayPixels.h"
#include "platform/framework/ProcessEnd.h"
#include "platform/framework/TerminationSignals.h"
#include "saver/PreviewForm.h"
#include "saver/SaverForm.h"

#ifdef BRISOLET_FIRST_PAINT_PROBE
#include "bench/FirstPaintProbe.h"
#endif

int main(int argc, char** argv) {
  namespace platform = brisolet::platform;
  // Before anything else: a host may end a saver the moment it has started it, and a signal from
  // here on ends the run with the status it is given (TerminationSignals.h).
  platform::CatchTerminationSignals();
  const platform::StartLine line = platform::ReadStartLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
  if (const std::optional<int> status = platform::PrepareForQt(line, BRISOLET_VERSION)) return *status;
  for (const std::string& option : line.command.ignored)
    std::fprintf(stderr, "brisolet: %s means nothing to this saver; ignored\n", option.c_str());
  // A saved design to show instead of the stored one: read before anything else, so that a file
  // that cannot be shown ends the program with its reason.
  platform::TApplication::Seams seams;
  seams.command = line.command;
  if (!line.command.designFile.empty()) {
    try {
      seams.registry = brisolet::design::StoreShowingSavedDesign(brisolet::registry::MakeDefaultBackend(),
                                                                 line.command.designFile);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "brisolet: %s\n", error.what());
      return platform::kExitFailed;
    }
  }
  // Each step before the event loop ends the run when a signal has asked it to.
  if (const std::optional<int> status = platform::EndAskedBySignal()) return *status;
  std::optional<platform::ToolkitStartWatch> watch(std::in_place);
  QApplication qt(argc, argv);
  watch.reset();
  // The loop ends on a signal from here, while the forms are made (reading a file may hang), for the
  // whole run.
  platform::QuitOnTerminationSignals(line.command.action);
  if (const std::optional<int> status = platform::EndAskedBySignal()) return *status;
  int status = platform::kExitDone;
  {
    platform::TApplication app(std::move(seams));
    app.SetTitle(QStringLiteral("Brisolet Screen Saver Designer"));
    // The forms' face, from beside the program, before the first form is made.
    platform::AddShippedFonts();
#ifdef BRISOLET_FIRST_PAINT_PROBE
    app.OnPresent = brisolet::bench::InstallFirstPaintProbe;
#endif
    try {
      app.CreateForm(brisolet::ConfigForm);
      app.CreateForm(brisolet::SaverForm);
      app.CreateForm(brisolet::PreviewForm);
      app.CreateForm(brisolet::AllertForm);
      // A signal while the forms were made (or one that ended a start-up box's loop) ends it here.
      if (const std::optional<int> asked = platform::EndAskedBySignal()) return *asked;
      status = app.Run();
    } catch (const std::exception& error) {
      app.HandleException(error);
    } catch (...) {
      platform::ReportUnknownException();
    }
  }
  // The forms, their windows and the player are gone: a saver's run ends here (ProcessEnd.h).
  if (platform::EndsBeforeToolkitTeardown(line.command.action)) platform::EndBeforeToolkitTeardown(status);
  return status;
}
