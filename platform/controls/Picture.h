#pragma once
// Picture loading by file extension, with the class library's messages: the extension picks the
// format, the file's content must then be a valid picture of that format.
//
//   QImage picture = LoadPicture(settings.ImageFile);   // the system's bytes; throws TPictureError
//
// The name is the system's own bytes (on Windows UTF-8), used unconverted, so a name that is not
// UTF-8 (a Latin-1 "pic\xe9.bmp") opens as it is. Only a regular file is opened, and never in a way
// that could block: a named pipe or a device is "Cannot open file".
//
// Known extensions, in any case: ".bmp" and ".dib" (Windows bitmaps, the format the forms offer),
// ".ico" (icons), ".png", ".jpg", ".jpeg" and ".gif". Every picture comes back as a plain image, so a
// form draws an icon or a PNG the way it draws a bitmap. Messages (without a final ".", which the
// error box adds):
// - "No picture is chosen" for the empty name.
// - "Unknown picture file extension (.%s)", %s the extension without its dot: for any other
//   extension, and for a name without one, which reads "(.)". This is decided from the name alone,
//   before the file is looked at.
// - "Cannot open file %s", %s the name as given (shortened to a few hundred bytes with "..." in the
//   middle, files::NameForMessage): a missing or unreadable file, a folder, a device, a named pipe,
//   a name longer than the system takes.
// - "Bitmap image is not valid" for a damaged bitmap (truncated, bits flipped, not a bitmap at all);
//   "Icon image is not valid", "PNG image is not valid", "JPEG image is not valid", "GIF image is not
//   valid" for the others.
// Damaged files fail cleanly: Qt's readers check what they read, and a picture that would need more
// than Qt's allocation limit (128 MB) is refused rather than allocated.

#include <QImage>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisolet::platform {

class TPictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

QImage LoadPicture(const std::string& fileName);

// The extension of a file name as the class library takes it: from the last "." of the last path
// part, the dot included; empty when there is none.
std::string PictureExtension(const std::string& fileName);

// The extensions LoadPicture knows, lower case, without their dots, the Windows bitmap's first.
std::vector<std::string> PictureExtensions();

}  // namespace brisolet::platform
