#pragma once
// TPreviewForm: the small preview that a host's monitor picture shows ("/p" with the host's window)
// and that the designer's Information page shows in its monitor picture. It shows no design and
// reads no settings: three banners scroll, one after another, from the right edge to the left until
// each has passed out of sight, each centred vertically, over the desktop colour, forever.
//
// The framework sizes and parents the window (it is never assumed to be a top-level window);
// FormShow reads the client size then; the first show reads the pictures too.

#include <QColor>
#include <cstdint>

#include "platform/controls/Image.h"
#include "platform/controls/Panel.h"
#include "platform/framework/Form.h"
#include "platform/framework/ScrTimer.h"

namespace brisolet {

class TPreviewForm : public platform::TScrForm {
  Q_OBJECT

 public:
  // The window's colour, clBackground: the desktop colour of the system the preview stands in.
  // This platform has no desktop colour of its own to ask, so it is the classic teal.
  static inline const QColor kDesktopColour{0x00, 0x80, 0x80};

  explicit TPreviewForm(platform::TApplication* owner);

  // ---- Components ----
  platform::TImage* BgPreview;    // 200 x 150; sized to the client area at show time, never shown
  platform::TImage* QuorvelLogo;  // 305 x 99, the first banner
  platform::TImage* Text1;        // 400 x 50, the second
  platform::TImage* ScrLogo;      // 500 x 50, the third
  platform::TPanel* Panel1;       // the carrier: the current banner's size, moved across the window
  platform::TScrTimer* Timer1;    // drive the three banners; stored disabled
  platform::TScrTimer* Timer2;
  platform::TScrTimer* Timer3;

  // ---- Handlers ----
  void FormShow();
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();

  // ---- Window state ----
  std::int32_t step = 2;        // pixels a banner moves left per tick
  std::int32_t interval = 100;  // the three timers' interval, milliseconds
  std::int32_t curLeft = 0;     // where the next tick places Panel1
  std::int32_t CW = 0;
  std::int32_t CH = 0;
  std::int32_t top = 0;  // Panel1's top, recomputed on every tick

 private:
  // The four pictures, read once, at the first show.
  void LoadPictures();
  bool picturesLoaded_ = false;

  void BannerTick(platform::TImage* banner, platform::TScrTimer* own, platform::TScrTimer* next);
};

extern TPreviewForm* PreviewForm;

}  // namespace brisolet
