#pragma once
// Where the video or image stands inside its container: the five anchors and the designer's
// shrunken preview rectangle. The saver window places the object at its own size in its client
// area; the Video page shows it inside the preview panel as it would look on a 1024 x 768 screen.
// Both are pure functions of integer sizes; callers apply the result to their controls.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brisolet::motion {

// Anchor codes, as kept in the settings' Pos. Any other value names no anchor.
inline constexpr std::int32_t PosTopLeft = 1;
inline constexpr std::int32_t PosBotLeft = 2;
inline constexpr std::int32_t PosCenter = 3;
inline constexpr std::int32_t PosTopRight = 4;
inline constexpr std::int32_t PosBotRight = 5;

// The screen the preview stands for.
inline constexpr std::int32_t kReferenceWidth = 1024;
inline constexpr std::int32_t kReferenceHeight = 768;

// The caption of the designer's position button for an anchor ("TopLeft", "BotLeft", "Center",
// "TopRight", "BotRight"); none for a value that names no anchor.
std::optional<std::string_view> PosCaption(std::int32_t pos);

// The File page's name for an anchor ("LeftTop", "LeftBott", "Center", "RightTop", "RightBott");
// none for a value that names no anchor, in which case the page keeps the text it shows.
std::optional<std::string_view> PosFileLabel(std::int32_t pos);

// Puts an object of w x h at anchor `pos` of a cw x ch container: left and top anchors sit 1 pixel
// in from the edge, right and bottom anchors end on it, the centre halves container and object
// separately. Nothing is clamped, so an object larger than its container gets negative
// coordinates. For a pos that names no anchor, left and top keep the values they had.
void PlaceAtAnchor(std::int32_t pos, std::int32_t cw, std::int32_t ch, std::int32_t w, std::int32_t h,
                   std::int32_t& left, std::int32_t& top);

// The video's rectangle inside the designer's preview panel, in the media player's convention:
// Width and Height are the size of the picture, not its right and bottom edges. Left and Top are
// kept from the last computation when Pos names no anchor.
struct PreviewRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};

// How many screen pixels make one preview pixel along an axis: reference div panel. The divisor is
// at least 1, so a panel larger than the reference screen (or one of no size at all) shows the
// video at its own size instead of dividing by zero.
std::int32_t PreviewScaleDivisor(std::int32_t reference, std::int32_t panel);

// Recomputes `rect` for a pw x ph preview panel and a video of hsize x vsize at anchor pos: the
// size always, the place through PlaceAtAnchor with the panel as container.
void ComputePreviewRect(PreviewRect& rect, std::int32_t pw, std::int32_t ph, std::int32_t hsize,
                        std::int32_t vsize, std::int32_t pos);

}  // namespace brisolet::motion
