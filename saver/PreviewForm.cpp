#include "saver/PreviewForm.h"

#include <QPalette>
#include <QPixmap>

namespace brisolet {

using namespace platform;

TPreviewForm* PreviewForm = nullptr;

namespace {

// One of the pictures the form carries, compiled into the program; its picture comes with the
// form's first show.
TImage* Picture(QWidget* parent, const char* name, bool autoSize) {
  auto* image = new TImage(parent);
  image->setObjectName(QString::fromLatin1(name));
  image->setAutoSize(autoSize);
  image->setStretch(false);
  image->hide();
  return image;
}

TScrTimer* StoredTimer(QObject* owner, const char* name, std::function<void()> onTimer) {
  auto* timer = new TScrTimer(owner);
  timer->setObjectName(QString::fromLatin1(name));
  timer->SetEnabled(false);
  timer->SetOnTimer(std::move(onTimer));
  return timer;
}

}  // namespace

TPreviewForm::TPreviewForm(TApplication* owner)
    : TScrForm(owner),
      BgPreview(Picture(this, "BgPreview", false)),
      QuorvelLogo(Picture(this, "QuorvelLogo", true)),
      Text1(Picture(this, "Text1", true)),
      ScrLogo(Picture(this, "ScrLogo", true)),
      Panel1(new TPanel(this)),
      Timer1(StoredTimer(this, "Timer1", [this] { Timer1Timer(); })),
      Timer2(StoredTimer(this, "Timer2", [this] { Timer2Timer(); })),
      Timer3(StoredTimer(this, "Timer3", [this] { Timer3Timer(); })) {
  // The form as its description stores it; the framework gives it its real size.
  setWindowTitle(QStringLiteral("PreviewForm"));
  resize(260, 200);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kDesktopColour);
  setPalette(pal);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->hide();
  OnShow = [this] { FormShow(); };

  Purpose = smSPreview;
}

void TPreviewForm::LoadPictures() {
  // A run that never shows the preview (the saver itself) reads none of them.
  if (picturesLoaded_) return;
  picturesLoaded_ = true;
  for (TImage* image : {BgPreview, QuorvelLogo, Text1, ScrLogo})
    image->setPicture(QPixmap(QStringLiteral(":/forms/%1.bmp").arg(image->objectName())));
}

void TPreviewForm::FormShow() {
  LoadPictures();
  CH = height();
  CW = width();
  // The background picture takes the client size but stays hidden: the window's own colour is
  // what shows behind the banners.
  BgPreview->resize(CW, CH);
  curLeft = CW;
  Timer1->SetInterval(interval);
  Timer2->SetInterval(interval);
  Timer3->SetInterval(interval);
  Timer1->SetEnabled(true);
}

void TPreviewForm::Timer1Timer() { BannerTick(QuorvelLogo, Timer1, Timer2); }
void TPreviewForm::Timer2Timer() { BannerTick(Text1, Timer2, Timer3); }
void TPreviewForm::Timer3Timer() { BannerTick(ScrLogo, Timer3, Timer1); }

void TPreviewForm::BannerTick(TImage* banner, TScrTimer* own, TScrTimer* next) {
  const std::int32_t w = banner->width();
  const std::int32_t h = banner->height();
  top = CH / 2 - h / 2;
  if (banner->parentWidget() != Panel1) banner->setParent(Panel1);
  banner->move(0, 0);
  Panel1->resize(w, h);
  Panel1->move(curLeft, top);
  Panel1->show();
  banner->show();
  curLeft = curLeft - step;
  // Strictly less: a banner whose right edge has just reached the left edge is placed once more,
  // out of sight, and wraps on the following tick.
  if (curLeft < -w) {
    curLeft = CW;
    Panel1->hide();
    banner->hide();
    own->SetEnabled(false);
    next->SetEnabled(true);
  }
}

}  // namespace brisolet
