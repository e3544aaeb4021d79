#pragma once
// Telling a video from a picture by what a file holds, not by its name: a folder of a design's
// videos or pictures may hold anything (a video named .jpg, a text file named .avi, files with no
// extension at all), and the saver shows in turn only the files it can show.
//
// A file is a video when its first bytes are those of a container the player opens (AVI, MP4 and
// QuickTime, Matroska and WebM, ASF and WMV, Ogg, MPEG program and transport streams), and a
// picture when they are those of a picture format the program loads (BMP, ICO, PNG, JPEG, GIF).
// Each of these formats begins with a signature of its own, which is what the player's and the
// picture loader's own format probes look at first, so a file told one kind here is opened as that
// kind there; one whose content is damaged past its first bytes still fails there, and whoever
// opens it says so. Only a regular file is looked at, opened without blocking
// (files::OpenRegularFile): a pipe, a device or a folder is Other, as is a file that cannot be read.
// Plain C++, so that listing a folder and telling its kinds can run on any thread.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace brisolet::files {

enum class MediaKind { Video, Picture, Other };

// The bytes at the start of a file that SniffMediaKind reads: enough for every signature above,
// the transport stream's three packets of 192 bytes included.
inline constexpr std::size_t kMediaHeadBytes = 1024;

// The kind of a file that begins with `head` (at most kMediaHeadBytes of it are looked at; fewer
// when the file is shorter).
MediaKind MediaKindOfHead(std::string_view head);

// The kind of the file at `path`, by its first bytes; Other for anything that is no regular file or
// cannot be read. Reads at most kMediaHeadBytes + 1 bytes and never blocks on a pipe or a device.
MediaKind SniffMediaKind(const std::filesystem::path& path);

// "video", "picture", "other": for messages and test names.
const char* MediaKindName(MediaKind kind);

}  // namespace brisolet::files
