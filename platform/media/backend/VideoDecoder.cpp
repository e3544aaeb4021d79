#include "VideoDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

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
  format_->interrupt_callback = AVIOInterruptCB{&VideoDecoder::Interrupted, this};
  format_->probesize = kProbeBytes;
  format_->max_analyze_duration = kAnalyzeUs;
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
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  }
  // Nothing but local files and memory: no network, no devices, no other programs.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int status = avformat_open_input(&format_, inMemory_ ? nullptr : path_.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (status < 0) {
    format_ = nullptr;  // freed by avformat_open_input
    return fail(Error::NotAVideo, ErrorText(status));
  }

  // A file whose container was only guessed from scattered bytes inside it (a damaged header, with
  // pictures that look like a bare Motion JPEG stream) is no video file.
  if (format_->probe_score <= AVPROBE_SCORE_MAX / 4)
    return fail(Error::NotAVideo, "its header is that of no video container");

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
  // largest size.
  std::vector<AVDictionary*> streamOptions(format_->nb_streams, nullptr);
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    AVStream* stream = format_->streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) stream->discard = AVDISCARD_ALL;
    av_dict_set_int(&streamOptions[i], "max_pixels",
                    int64_t(platform::kMediaLargestSide) * platform::kMediaLargestSide, 0);
    av_dict_set_int(&streamOptions[i], "threads", 1, 0);
  }
  status = avformat_find_stream_info(format_, streamOptions.empty() ? nullptr : streamOptions.data());
  for (AVDictionary*& dictionary : streamOptions) av_dict_free(&dictionary);
  if (status < 0) return fail(Error::NotAVideo, ErrorText(status));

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
  const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
  if (!codec) return fail(Error::NoDecoder, CodecName(parameters));
  if (parameters.width > platform::kMediaLargestSide || parameters.height > platform::kMediaLargestSide) {
    result.width = parameters.width;
    result.height = parameters.height;
    return fail(Error::TooLarge);
  }

  codec_ = avcodec_alloc_context3(codec);
  if (!codec_ || avcodec_parameters_to_context(codec_, &parameters) < 0)
    return fail(Error::NoDecoder, CodecName(parameters));
  codec_->max_pixels = int64_t(platform::kMediaLargestSide) * platform::kMediaLargestSide;
  codec_->pkt_timebase = stream->time_base;
  // One thread: the decoding thread is the player's own, and at the sizes of a screen one thread
  // keeps up with the frame rate (see bench/README.md).
  codec_->thread_count = 1;
  status = avcodec_open2(codec_, codec, nullptr);
  if (status < 0) return fail(Error::NoDecoder, CodecName(parameters));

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
  result.width = parameters.width;
  result.height = parameters.height;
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
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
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
      if (SizeAllowed(frame->width, frame->height) && frame->format != AV_PIX_FMT_NONE) return frame;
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
