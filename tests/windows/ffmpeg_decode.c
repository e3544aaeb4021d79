/* Opens each video named on the command line with the Windows build of FFmpeg's libraries, decodes
 * every frame of its first video stream on the decoder's own threads and turns each into BGRA with
 * libswscale, as the program's video back end does. Prints, per file, one line:
 *   NAME frames=N decoded=MD5 bgra=MD5
 * where the first MD5 is over the decoded pictures packed without padding (as FFmpeg's rawvideo
 * output packs them) and the second over the BGRA pictures; or
 *   NAME error=TEXT
 * when the file cannot be read. Exits 0 when every file was read. */
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/md5.h>
#include <libswscale/swscale.h>
#include <stdio.h>
#include <string.h>

static const char* Base(const char* path) {
  const char* b = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') b = p + 1;
  return b;
}

/* Prints the error line on standard output, where the results go, and returns 1. Only a negative
   `err` adds FFmpeg's own text; with 0 the line ends after `what`. */
static int Fail(const char* path, const char* what, int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  if (err < 0) av_strerror(err, text, sizeof text);
  printf("%s error=%s%s%s\n", Base(path), what, err < 0 ? ": " : "", text);
  return 1;
}

/* Carried from frame to frame of one file: both running sums, and buffers that are reused until a
   picture needs other ones. DecodeFile fills it by position, so its initialiser must follow the
   field order. */
struct Sums {
  struct AVMD5* decoded;
  struct AVMD5* bgra;
  struct SwsContext* sws;
  uint8_t* packed;
  int packed_size;
  uint8_t* rgb[4];
  int rgb_linesize[4];
  int rgb_w, rgb_h;
  long frames;
};

static int TakeFrame(struct Sums* s, const AVFrame* f) {
  /* Alignment 1 leaves no padding between rows, so the sum does not depend on the decoder's line
     sizes. A 640x480 yuv420p picture gives 460800 bytes. */
  int size = av_image_get_buffer_size(f->format, f->width, f->height, 1);
  if (size < 0) return size;
  if (size > s->packed_size) {
    av_free(s->packed);
    s->packed = av_malloc(size);
    s->packed_size = s->packed ? size : 0;
    if (!s->packed) return AVERROR(ENOMEM);
  }
  av_image_copy_to_buffer(s->packed, size, (const uint8_t* const*)f->data, f->linesize, f->format, f->width,
                          f->height, 1);
  /* Hashes `size`, not `packed_size`: the buffer only grows and may still hold the tail of a
     larger picture. */
  av_md5_update(s->decoded, s->packed, size);

  if (f->width != s->rgb_w || f->height != s->rgb_h) {
    av_freep(&s->rgb[0]);
    int ret = av_image_alloc(s->rgb, s->rgb_linesize, f->width, f->height, AV_PIX_FMT_BGRA, 32);
    if (ret < 0) return ret;
    s->rgb_w = f->width;
    s->rgb_h = f->height;
  }
  /* Hands back the same context while size and format stay the same and replaces it when they
     change, so a change in mid-stream is followed. */
  s->sws = sws_getCachedContext(s->sws, f->width, f->height, f->format, f->width, f->height, AV_PIX_FMT_BGRA,
                                SWS_BILINEAR, NULL, NULL, NULL);
  if (!s->sws) return AVERROR(EINVAL);
  if (sws_scale(s->sws, (const uint8_t* const*)f->data, f->linesize, 0, f->height, s->rgb, s->rgb_linesize) !=
      f->height)
    return AVERROR_EXTERNAL;
  /* Row by row, because rows are aligned to 32 bytes: at width 30 a row has 120 bytes of pixels
     but a line size of 128. */
  for (int y = 0; y < f->height; ++y)
    av_md5_update(s->bgra, s->rgb[0] + (size_t)y * s->rgb_linesize[0], 4 * f->width);
  ++s->frames;
  return 0;
}

/* Takes every picture the decoder has ready. EAGAIN (it wants more input) and EOF (it is flushed)
   both count as success. */
static int Drain(struct Sums* s, AVCodecContext* dec, AVFrame* frame) {
  for (;;) {
    int ret = avcodec_receive_frame(dec, frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
    if (ret < 0) return ret;
    ret = TakeFrame(s, frame);
    av_frame_unref(frame);
    if (ret < 0) return ret;
  }
}

/* Finishes the sum, so call it once, after the last update. Each snprintf writes two digits and a
   NUL that the next one overwrites; the last NUL lands in out[32]. */
static void Hex(struct AVMD5* md5, char out[33]) {
  uint8_t sum[16];
  av_md5_final(md5, sum);
  for (int i = 0; i < 16; ++i) snprintf(out + 2 * i, 3, "%02x", sum[i]);
}

static int DecodeFile(const char* path) {
  AVFormatContext* fmt = NULL;
  int ret = avformat_open_input(&fmt, path, NULL, NULL);
  if (ret < 0) return Fail(path, "open", ret);
  /* Stays 1 until the result line is printed, so each jump to `done` reports failure. */
  int failed = 1;
  AVCodecContext* dec = NULL;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  struct Sums s = {av_md5_alloc(), av_md5_alloc(), NULL, NULL, 0, {NULL}, {0}, 0, 0, 0};
  if (!pkt || !frame || !s.decoded || !s.bgra) {
    Fail(path, "out of memory", 0);
    goto done;
  }
  av_md5_init(s.decoded);
  av_md5_init(s.bgra);
  if ((ret = avformat_find_stream_info(fmt, NULL)) < 0) {
    Fail(path, "stream info", ret);
    goto done;
  }
  const AVCodec* codec = NULL;
  int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0) {
    Fail(path, stream == AVERROR_DECODER_NOT_FOUND ? "no decoder" : "no video stream", stream);
    goto done;
  }
  dec = avcodec_alloc_context3(codec);
  if (!dec || (ret = avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar)) < 0) {
    Fail(path, "decoder set-up", ret);
    goto done;
  }
  /* 0 lets libavcodec choose the number of threads; it has to be set before avcodec_open2. */
  dec->thread_count = 0;
  if ((ret = avcodec_open2(dec, codec, NULL)) < 0) {
    Fail(path, "decoder open", ret);
    goto done;
  }
  while ((ret = av_read_frame(fmt, pkt)) >= 0) {
    if (pkt->stream_index == stream) ret = avcodec_send_packet(dec, pkt);
    av_packet_unref(pkt);
    /* Emptying the decoder after each packet makes room for the next send. For a packet of another
       stream, `ret` is still the success of av_read_frame. */
    if (ret < 0 || (ret = Drain(&s, dec, frame)) < 0) {
      Fail(path, "decode", ret);
      goto done;
    }
  }
  if (ret != AVERROR_EOF) {
    Fail(path, "read", ret);
    goto done;
  }
  /* A NULL packet starts the flush: pictures held back for reordering or by decoder threads come
     out only now, and would otherwise be missing from the count and sums. */
  if ((ret = avcodec_send_packet(dec, NULL)) < 0 || (ret = Drain(&s, dec, frame)) < 0) {
    Fail(path, "decode at the end", ret);
    goto done;
  }
  char decoded[33], bgra[33];
  Hex(s.decoded, decoded);
  Hex(s.bgra, bgra);
  printf("%s frames=%ld decoded=%s bgra=%s\n", Base(path), s.frames, decoded, bgra);
  failed = 0;
done:
  sws_freeContext(s.sws);
  av_freep(&s.rgb[0]);
  av_free(s.packed);
  av_free(s.decoded);
  av_free(s.bgra);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&fmt);
  return failed;
}

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  int failed = 0;
  /* `|=` goes on to the remaining files after a failure and still exits 1. */
  for (int i = 1; i < argc; ++i) failed |= DecodeFile(argv[i]);
  fflush(stdout);
  return failed;
}
