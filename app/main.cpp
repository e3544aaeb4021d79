// The entry point: the application title, the four forms in their order, the event loop. The
// framework reads the command line and presents the form of the mode; every end is exit code 0.

#include <QApplication>
#include <exception>

#include "designer/AllertForm.h"
#include "designer/ConfigForm.h"
#include "platform/framework/Application.h"
#include "platform/controls/Guard.h"
#include "platform/framework/DisplayPixels.h"
#include "saver/PreviewForm.h"
#include "saver/SaverForm.h"

#ifdef BRISOLET_FIRST_PAINT_PROBE
#include "bench/FirstPaintProbe.h"
#endif

int main(int argc, char** argv) {
  brisolet::platform::PrepareForQt(argc, argv);
  QApplication qt(argc, argv);
  brisolet::platform::TApplication app;
  app.SetTitle(QStringLiteral("Brisolet Screen Saver Designer"));
#ifdef BRISOLET_FIRST_PAINT_PROBE
  app.OnPresent = brisolet::bench::InstallFirstPaintProbe;
#endif
  try {
    app.CreateForm(brisolet::ConfigForm);
    app.CreateForm(brisolet::SaverForm);
    app.CreateForm(brisolet::PreviewForm);
    app.CreateForm(brisolet::AllertForm);
    app.Run();
  } catch (const std::exception& error) {
    app.HandleException(error);
  } catch (...) {
    brisolet::platform::ReportUnknownException();
  }
  return 0;
}
