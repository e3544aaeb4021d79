#include "saver/PreviewForm.h"

#include <QPalette>

namespace brisolet {

using namespace platform;

TPreviewForm* PreviewForm = nullptr;

TPreviewForm::TPreviewForm(TApplication* owner) : TScrForm(owner) {
  setWindowTitle(QStringLiteral("PreviewForm"));
  resize(260, 200);
  // The desktop colour.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0, 128, 128));
  setPalette(pal);
  OnShow = [this] { FormShow(); };
  Purpose = smSPreview;
}

void TPreviewForm::FormShow() {}

}  // namespace brisolet
