/*
 * Merges two sources of news about a foreign window, the source's callbacks and a 250 ms poll, in
 * SetSize and Lose. Both ignore what is already known, so a change found both ways is emitted
 * once.
 */
#include <QTimer>

#include "platform/os/ForeignWindowSource.h"
#include "platform/os/X11.h"

namespace brisolet::platform {

ForeignWindowWatcher::ForeignWindowWatcher(std::uint32_t window, QObject* parent)
    : QObject(parent), source_(MakeForeignWindowSource(window)) {
  // Asked after the source began to listen, so that a destruction in between is seen one way or
  // the other.
  const std::optional<QSize> size = source_->Size();
  // With no window at the start nothing is connected, and Gone will not come: callers must ask
  // Exists.
  if (!size) return;
  exists_ = true;
  size_ = *size;
  source_->Listen(
      this, [this](QSize s) { SetSize(s); }, [this] { Lose(); });
  poll_ = new QTimer(this);
  connect(poll_, &QTimer::timeout, this, &ForeignWindowWatcher::Poll);
  poll_->start(250);
}

ForeignWindowWatcher::~ForeignWindowWatcher() = default;

void ForeignWindowWatcher::Poll() {
  if (!exists_) return;
  const std::optional<QSize> size = source_->Size();
  if (!size) {
    Lose();
    return;
  }
  SetSize(*size);
}

void ForeignWindowWatcher::SetSize(QSize size) {
  if (!exists_ || size == size_) return;
  size_ = size;
  emit Resized(size);
}

void ForeignWindowWatcher::Lose() {
  if (!exists_) return;
  // Cleared before Stop and the signal, so that a further report returns at the check above.
  exists_ = false;
  source_->Stop();
  if (poll_ != nullptr) poll_->stop();
  emit Gone();
}

}  // namespace brisolet::platform
