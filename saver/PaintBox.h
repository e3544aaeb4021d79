#pragma once
// TPaintBox: a drawing surface without a picture of its own. Whoever owns it paints it through
// OnPaint; with no handler it paints nothing, and what lies beneath shows through.

#include <QPaintEvent>
#include <QWidget>
#include <functional>

namespace brisolet {

class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(QWidget* parent = nullptr);

  // Runs for every paint of the box, with the region Qt asks for. It must paint all of that
  // region when the box is opaque (see Qt::WA_OpaquePaintEvent).
  std::function<void(QPaintEvent*)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace brisolet
