#include "designer/AllertForm.h"

#include <QPushButton>

namespace brisolet {

using namespace platform;

TAllertForm* AllertForm = nullptr;

TAllertForm::TAllertForm(TApplication* owner)
    : TForm(owner), Button1(new QPushButton(QStringLiteral("&Ok"), this)) {
  setWindowTitle(QStringLiteral("Allert"));
  resize(229, 142);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(77, 80, 75, 25);
  BindButton(Button1, mrNone, [this] { Button1Click(); });
}

void TAllertForm::Button1Click() { close(); }

}  // namespace brisolet
