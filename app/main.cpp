// The entry point: the application title, the four forms in their order, the event loop. The
// framework reads the command line and presents the form of the mode; every end is exit code 0.

#include <QApplication>
#include <exception>

#include "designer/AllertForm.h"
#include "designer/ConfigForm.h"
#include "platform/Application.h"
#include "platform/Guard.h"
#include "platform/Presentation.h"
#include "saver/PreviewForm.h"
#include "saver/SaverForm.h"

int main(int argc, char** argv) {
  brisolet::platform::PrepareForQt(argc, argv);
  QApplication qt(argc, argv);
  brisolet::platform::TApplication app;
  app.SetTitle(QStringLiteral("Brisolet Screen Saver Designer"));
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
