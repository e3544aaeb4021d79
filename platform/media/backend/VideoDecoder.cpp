#include "VideoDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace brisolet::media {

namespace {

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// "HEVC", "H264", "VP9": the codec as people name it; libavcodec's own short name upper-cased.
std::string CodecName(const AVCodecParameters& parameters) {
  if (parameters.codec_id == AV_CODEC_ID_NONE) {
    char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
    av_fourcc_make_string(tag, parameters.codec_tag);
    return tag;
  }
  std::string name = avcodec_get_name(parameters.codec_id);
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// What one decoded frame of `format` takes at `width` x `height`; a format not yet known is counted
// at 4 bytes a pixel, the most that a video codec's 8-bit formats take.
int64_t FrameBytes(int format, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  if (format != AV_PIX_FMT_NONE) {
    const int bytes = av_image_get_buffer_size(AVPixelFormat(format), width, height, 1);
    if (bytes > 0) return bytes;
  }
  return int64_t(width) * height * 4;
}

// How a stream's frames fit the budget: decoded at 1 / 2^lowres of their size, `ahead` of them
// decoded ahead, each allowed `frameBytes`.
struct Fit {
  int lowres = 0;
  int ahead = VideoDecoder::kMostAhead;
  int64_t frameBytes =
      platform::kMediaFrameBudgetBytes / (VideoDecoder::kMostAhead + VideoDecoder::kHeldBesidesAhead);
};
// The fit of frames of `width` x `height` in `format`, of a codec that decodes at up to
// 1 / 2^mostLowres of the size: the least reduction that leaves every frame ahead its place in the
// budget, else the most there is, if one frame ahead still fits. False when none fits.
bool FitBudget(int mostLowres, int width, int height, int format, Fit& fit) {
  // A size the header does not tell: each decoded frame is held to its share of the budget.
  if (width <= 0 || height <= 0) return true;
  for (int lowres = 0; lowres <= mostLowres; ++lowres) {
    const int64_t bytes = FrameBytes(format, AV_CEIL_RSHIFT(width, lowres), AV_CEIL_RSHIFT(height, lowres));
    const int64_t ahead = std::min<int64_t>(
        VideoDecoder::kMostAhead, platform::kMediaFrameBudgetBytes / bytes - VideoDecoder::kHeldBesidesAhead);
    if (ahead == VideoDecoder::kMostAhead || (lowres == mostLowres && ahead >= 1)) {
      fit.lowres = lowres;
      fit.ahead = int(ahead);
      fit.frameBytes = platform::kMediaFrameBudgetBytes / (ahead + VideoDecoder::kHeldBesidesAhead);
      return true;
    }
  }
  return false;
}

// Every file a demuxer would open besides the one opened for it (the entries of a playlist, a
// movie's references to others): refused.
int RefuseSecondFile(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

bool SizeAllowed(int width, int height) {
  return width > 0 && height > 0 && width <= platform::kMediaLargestSide &&
         height <= platform::kMediaLargestSide;
}

// How long the reader may look for the streams' parameters: the first frames of an AVI or an MP4
// tell them; a file that needs more is read no further than this.
constexpr int64_t kProbeBytes = 4 << 20;
constexpr int64_t kAnalyzeUs = 2000000;
// A frame time further than this past the one before is taken for a broken time.
constexpr int64_t kLargestGapUs = 10000000;

}  // namespace

VideoDecoder::VideoDecoder() = default;

VideoDecoder::~VideoDecoder() { CloseInput(); }

int VideoDecoder::Interrupted(void* self) {
  auto* decoder = static_cast<VideoDecoder*>(self);
  return decoder->interrupted_.load() || Clock::now() > decoder->deadline_ ? 1 : 0;
}

int VideoDecoder::ReadMemory(void* opaque, uint8_t* buffer, int size) {
  auto* memory = static_cast<Memory*>(opaque);
  const int64_t left = int64_t(memory->size) - memory->position;
  if (left <= 0) return AVERROR_EOF;
  const int count = int(std::min<int64_t>(left, size));
  std::memcpy(buffer, memory->data + memory->position, std::size_t(count));
  memory->position += count;
  return count;
}

int64_t VideoDecoder::SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* memory = static_cast<Memory*>(opaque);
  const auto size = int64_t(memory->size);
  if (whence & AVSEEK_SIZE) return size;
  int64_t to = offset;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      to = memory->position + offset;
      break;
    case SEEK_END:
      to = size + offset;
      break;
    default:
      return -1;
  }
  if (to < 0 || to > size) return -1;
  memory->position = to;
  return to;
}

VideoDecoder::OpenResult VideoDecoder::OpenFile(const std::string& path, Clock::time_point deadline) {
  CloseInput();
  path_ = path;
  inMemory_ = false;
  return OpenInput(deadline);
}

VideoDecoder::OpenResult VideoDecoder::OpenMemory(const uint8_t* data, std::size_t size,
                                                  Clock::time_point deadline) {
  CloseInput();
  memory_ = Memory{data, size, 0};
  inMemory_ = true;
  return OpenInput(deadline);
}

VideoDecoder::OpenResult VideoDecoder::OpenInput(Clock::time_point deadline) {
  OpenResult result;
  deadline_ = deadline;
  const auto fail = [&](Error error, std::string detail = {}) {
    CloseInput();
    result.error = Clock::now() > deadline || interrupted_.load() ? Error::TimedOut : error;
    result.detail = std::move(detail);
    return result;
  };

  format_ = avformat_alloc_context();
  if (!format_) return fail(Error::NotAVideo, "out of memory");
  // Every read of libavformat's, in every step of the open (the probe, the header, the search for
  // the streams' parameters), asks this whether to give up.
  format_->interrupt_callback = AVIOInterruptCB{&VideoDecoder::Interrupted, this};
  format_->probesize = kProbeBytes;
  format_->max_analyze_duration = kAnalyzeUs;
  format_->io_open = &RefuseSecondFile;
  if (inMemory_) {
    memory_.position = 0;
    constexpr int kBufferSize = 1 << 15;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    io_ = buffer ? avio_alloc_context(buffer, kBufferSize, 0, &memory_, &VideoDecoder::ReadMemory, nullptr,
                                      &VideoDecoder::SeekMemory)
                 : nullptr;
    if (!io_) {
      av_free(buffer);
      return fail(Error::NotAVideo, "out of memory");
    }
  } else {
#ifndef _WIN32
    // The player has looked already; this is for a name replaced since (a retry after a failed
    // pass): a named pipe or a terminal would hold open() for ever.
    struct stat status {};
    if (::stat(path_.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
      return fail(Error::NotAVideo, "it is not a regular file");
#endif
    // Nothing but a local file: no network, no devices, no other programs.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened =
        avio_open2(&io_, path_.c_str(), AVIO_FLAG_READ, &format_->interrupt_callback, &options);
    av_dict_free(&options);
    if (opened < 0) {
      io_ = nullptr;
      return fail(Error::NotAVideo, ErrorText(opened));
    }
  }
  // The container is told by the file's first bytes, as libavformat would; only ours are opened.
  const AVInputFormat* container = nullptr;
  const int score =
      av_probe_input_buffer2(io_, &container, inMemory_ ? nullptr : path_.c_str(), nullptr, 0, 0);
  if (score < 0 || !container)
    return fail(Error::NotAVideo, ErrorText(score < 0 ? score : AVERROR_INVALIDDATA));
  // A file whose container was only guessed from scattered bytes inside it (a damaged header, with
  // pictures that look like a bare Motion JPEG stream) is no video file.
  if (score <= AVPROBE_SCORE_MAX / 4)
    return fail(Error::NotAVideo, "its header is that of no video container");
  if (av_match_list(container->name, kAllowedFormats, ',') <= 0)
    return fail(Error::NotAVideo, std::string("its format, ") +
                                      (container->long_name ? container->long_name : container->name) +
                                      ", is not one this player opens");
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kAllowedFormats, 0);
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int status = avformat_open_input(&format_, inMemory_ ? nullptr : path_.c_str(), container, &options);
  av_dict_free(&options);
  if (status < 0) {
    format_ = nullptr;  // freed by avformat_open_input; the reader is ours
    return fail(Error::NotAVideo, ErrorText(status));
  }

  // A frame size that the header claims beyond the largest is refused before anything decodes it.
  const int best = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best >= 0) {
    const AVCodecParameters& claimed = *format_->streams[best]->codecpar;
    if (claimed.width > platform::kMediaLargestSide || claimed.height > platform::kMediaLargestSide) {
      result.width = claimed.width;
      result.height = claimed.height;
      return fail(Error::TooLarge);
    }
  }
  // Only the video stream's packets are read, and the probe decodes frames of no more than the
  // largest size; frames whose header size does not fit the budget it decodes reduced as the
  // player will (then it tells the reduced size, and the header's stands).
  std::vector<AVDictionary*> streamOptions(format_->nb_streams, nullptr);
  std::vector<std::pair<int, int>> claimedSizes(format_->nb_streams, {0, 0});
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    AVStream* stream = format_->streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) stream->discard = AVDISCARD_ALL;
    av_dict_set_int(&streamOptions[i], "max_pixels",
                    int64_t(platform::kMediaLargestSide) * platform::kMediaLargestSide, 0);
    av_dict_set_int(&streamOptions[i], "threads", 1, 0);
    const AVCodecParameters& claimed = *stream->codecpar;
    const AVCodec* decoder =
        claimed.codec_type == AVMEDIA_TYPE_VIDEO ? avcodec_find_decoder(claimed.codec_id) : nullptr;
    Fit fit;
    if (decoder && FitBudget(decoder->max_lowres, claimed.width, claimed.height, claimed.format, fit) &&
        fit.lowres > 0) {
      av_dict_set_int(&streamOptions[i], "lowres", fit.lowres, 0);
      claimedSizes[i] = {claimed.width, claimed.height};
    }
  }
  status = avformat_find_stream_info(format_, streamOptions.empty() ? nullptr : streamOptions.data());
  for (AVDictionary*& dictionary : streamOptions) av_dict_free(&dictionary);
  if (status < 0) return fail(Error::NotAVideo, ErrorText(status));
  for (unsigned i = 0; i < format_->nb_streams && i < claimedSizes.size(); ++i) {
    if (claimedSizes[i].first <= 0) continue;
    format_->streams[i]->codecpar->width = claimedSizes[i].first;
    format_->streams[i]->codecpar->height = claimedSizes[i].second;
  }

  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, best, -1, nullptr, 0);
  if (stream_ < 0) {
    // A stream of pictures that libavformat could not even name is still a video of a codec this
    // build does not know.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
      if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) stream_ = int(i);
    if (stream_ < 0) return fail(Error::NoVideoStream);
  }
  AVStream* stream = format_->streams[stream_];
  for (unsigned i = 0; i < format_->nb_streams; ++i)
    format_->streams[i]->discard = int(i) == stream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  const AVCodecParameters& parameters = *stream->codecpar;
  // A stream that names no codec at all is a damaged header, not a codec of another build.
  if (parameters.codec_id == AV_CODEC_ID_NONE && parameters.codec_tag == 0)
    return fail(Error::NotAVideo, "its video stream names no codec");
  const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
  if (!codec) return fail(Error::NoDecoder, CodecName(parameters));
  result.width = parameters.width;
  result.height = parameters.height;
  if (parameters.width > platform::kMediaLargestSide || parameters.height > platform::kMediaLargestSide)
    return fail(Error::TooLarge);
  Fit fit;
  if (!FitBudget(codec->max_lowres, parameters.width, parameters.height, parameters.format, fit))
    return fail(Error::TooCostly);

  // From here on the decoder is this build's own: what fails is its verdict on the file's data.
  codec_ = avcodec_alloc_context3(codec);
  if (!codec_) return fail(Error::NotAVideo, "out of memory");
  if (avcodec_parameters_to_context(codec_, &parameters) < 0)
    return fail(Error::Refused, CodecName(parameters));
  codec_->max_pixels = int64_t(platform::kMediaLargestSide) * platform::kMediaLargestSide;
  codec_->pkt_timebase = stream->time_base;
  codec_->lowres = fit.lowres;
  // One thread: the decoding thread is the player's own, and at the sizes of a screen one thread
  // keeps up with the frame rate (see bench/README.md).
  codec_->thread_count = 1;
  status = avcodec_open2(codec_, codec, nullptr);
  if (status < 0) return fail(Error::Refused, CodecName(parameters));
  result.ahead = fit.ahead;
  result.frameBytes = fit.frameBytes;
  result.reduction = 1 << fit.lowres;
  frameBytes_ = fit.frameBytes;

  packet_ = av_packet_alloc();
  if (!packet_) return fail(Error::NotAVideo, "out of memory");

  AVRational rate = stream->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    const int64_t interval = av_rescale(1000000, rate.den, rate.num);
    // Between 1000 and 1 frames a second; beyond that the rate is taken for broken.
    if (interval >= 1000 && interval <= 1000000) intervalUs_ = interval;
  }
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id);
  intraOnly_ = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
  lastSentUs_ = AV_NOPTS_VALUE;
  deadline_ = Clock::time_point::max();
  draining_ = false;
  havePts_ = false;
  lastStartUs_ = -1;
  delayUs_ = 0;
  return result;
}

void VideoDecoder::CloseInput() {
  av_frame_free(&held_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  if (format_) avformat_close_input(&format_);
  if (io_ && inMemory_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  } else if (io_) {
    avio_closep(&io_);
  }
  stream_ = -1;
}

AVFrame* VideoDecoder::Decode() {
  if (!codec_) return nullptr;
  AVFrame* frame = av_frame_alloc();
  if (!frame) return nullptr;
  for (;;) {
    const int received = avcodec_receive_frame(codec_, frame);
    if (received == 0) {
      if (SizeAllowed(frame->width, frame->height) && frame->format != AV_PIX_FMT_NONE &&
          FrameBytes(frame->format, frame->width, frame->height) <= frameBytes_)
        return frame;
      av_frame_unref(frame);
      continue;
    }
    if (received != AVERROR(EAGAIN) || draining_) break;
    const int read = av_read_frame(format_, packet_);
    if (read < 0) {
      // The end of the file, or what cannot be read of it: what the decoder holds comes out.
      draining_ = true;
      avcodec_send_packet(codec_, nullptr);
      continue;
    }
    if (packet_->stream_index == stream_ && !TooSoon(*packet_)) {
      // A packet the decoder refuses is damaged: the next one may decode.
      avcodec_send_packet(codec_, packet_);
    }
    av_packet_unref(packet_);
  }
  av_frame_free(&frame);
  return nullptr;
}

bool VideoDecoder::TooSoon(const AVPacket& packet) {
  if (!intraOnly_ || packet.pts == AV_NOPTS_VALUE) return false;
  const int64_t us = av_rescale_q(packet.pts, format_->streams[stream_]->time_base, AVRational{1, 1000000});
  // A time no later than the last one's is a broken time (TimeOf spaces such frames out): decoded.
  if (lastSentUs_ != AV_NOPTS_VALUE && us > lastSentUs_ && us - lastSentUs_ < kShortestFrameUs) return true;
  lastSentUs_ = us;
  return false;
}

int64_t VideoDecoder::TimeOf(const AVFrame* frame) {
  const AVStream* stream = format_->streams[stream_];
  const int64_t pts = frame->best_effort_timestamp;
  int64_t start = -1;
  if (pts != AV_NOPTS_VALUE) {
    if (!havePts_) {
      firstPts_ = pts;
      havePts_ = true;
    }
    start = av_rescale_q(pts - firstPts_, stream->time_base, AVRational{1, 1000000}) + delayUs_;
  }
  // Every frame of an inter-coded stream is decoded, shown or not (later pictures are made from
  // it): such a stream comes no faster than kShortestFrameUs a frame, and plays slower than it
  // claims when it claims more; the frames after a delayed one keep their spacing after it.
  const int64_t shortest = intraOnly_ ? 0 : kShortestFrameUs;
  if (lastStartUs_ < 0) {
    start = 0;
  } else if (start <= lastStartUs_ || start > lastStartUs_ + kLargestGapUs) {
    start = lastStartUs_ + std::max(intervalUs_, shortest);
  } else if (start - lastStartUs_ < shortest) {
    delayUs_ += lastStartUs_ + shortest - start;
    start = lastStartUs_ + shortest;
  }
  lastStartUs_ = start;
  return start;
}

bool VideoDecoder::Next(Frame& out) {
  for (;;) {
    AVFrame* frame = Decode();
    if (!frame) {
      if (!held_) return false;
      out.frame = held_;
      out.startUs = heldStartUs_;
      out.endUs = heldStartUs_ + heldDurationUs_;
      out.last = true;
      held_ = nullptr;
      return true;
    }
    const int64_t start = TimeOf(frame);
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    const int64_t ownDuration = frame->duration;
#else
    const int64_t ownDuration = frame->pkt_duration;
#endif
    int64_t duration = ownDuration > 0 ? av_rescale_q(ownDuration, format_->streams[stream_]->time_base,
                                                      AVRational{1, 1000000})
                                       : 0;
    if (duration <= 0 || duration > kLargestGapUs) duration = intervalUs_;
    if (!intraOnly_) duration = std::max(duration, kShortestFrameUs);
    AVFrame* before = held_;
    const int64_t beforeStart = heldStartUs_;
    held_ = frame;
    heldStartUs_ = start;
    heldDurationUs_ = duration;
    if (before) {
      out.frame = before;
      out.startUs = beforeStart;
      out.endUs = start;
      out.last = false;
      return true;
    }
  }
}

bool VideoDecoder::StartAt(double fraction) {
  if (!format_ || !codec_ || !(fraction > 0)) return false;
  const AVStream* stream = format_->streams[stream_];
  int64_t duration = stream->duration;
  if (duration == AV_NOPTS_VALUE || duration <= 0) {
    duration = format_->duration != AV_NOPTS_VALUE && format_->duration > 0
                   ? av_rescale_q(format_->duration, AVRational{1, AV_TIME_BASE}, stream->time_base)
                   : 0;
  }
  if (duration <= 0) return false;
  const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const int64_t target = start + int64_t(double(duration) * std::min(fraction, 1.0));
  av_frame_free(&held_);
  havePts_ = false;
  lastStartUs_ = -1;
  delayUs_ = 0;
  lastSentUs_ = AV_NOPTS_VALUE;
  draining_ = false;
  if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) >= 0) {
    avcodec_flush_buffers(codec_);
    return true;
  }
  // Where a failed seek has left the reading is not told: back to the first frame.
  Rewind();
  return false;
}

bool VideoDecoder::Rewind(bool byName) {
  av_frame_free(&held_);
  havePts_ = false;
  lastStartUs_ = -1;
  delayUs_ = 0;
  lastSentUs_ = AV_NOPTS_VALUE;
  draining_ = false;
  if (format_ && codec_ && !byName) {
    const AVStream* stream = format_->streams[stream_];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (av_seek_frame(format_, stream_, start, AVSEEK_FLAG_BACKWARD) >= 0) {
      avcodec_flush_buffers(codec_);
      return true;
    }
  }
  // The file cannot seek (no index), it could not be opened again last time, or the caller found
  // nothing in the last pass (it was cut short while it played, or another file was moved over its
  // name, and may be whole again now): it is opened again by its name.
  const int64_t interval = intervalUs_;
  CloseInput();
  const OpenResult again = OpenInput(Clock::now() + std::chrono::seconds(10));
  intervalUs_ = interval;
  return again.error == Error::None;
}

}  // namespace brisolet::media
