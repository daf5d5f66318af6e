// The intro movies' pictures and their encoding. Each frame is drawn in RGB:
// a court seen from above its baseline (surface, lines and net), a ball
// bouncing across it on a fixed arc, and the title fading in over the second
// half with its small line under it; then turned into YUV 4:2:0 with the
// BT.601 limited-range coefficients the movie reader undoes. Titles are drawn
// with FreeType from the DejaVu face once per movie and blended by coverage.
#include "MovieDemo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

// Draws short title movies frame by frame and encodes them as MPEG-1 video. MakeTitles renders a
// movie's two lines of text once as coverage masks; DrawFrame then paints court, ball and titles
// into an RGB buffer from the frame number alone. DemoIntroMovieFrame returns one such picture,
// while DemoWriteIntroMovie draws them all, passing each through ToYuv into Encode and on to the
// muxer. No state is carried from one frame to the next, so a single frame matches the one that
// goes into the movie before encoding.
const std::vector<CDemoMovie> kMovies = {
    {"AVPC\\halvane-352.mpg", "OSTELIN", "a tennis game", 75, 0},
    {"AVPC\\dremmick-352.mpg", "OSTELIN TENNIS", "press any key", 50, 1},
};

// The clubhouse's film: a loop of its own, with nothing to press.
const std::vector<CDemoMovie> kMenuMovies = {
    {"AVPC\\clubhouse-352.mpg", "CLUBHOUSE", "the season's highlights", 100, 2},
};

// ToYuv halves both for the colour planes, so they have to be even.
constexpr int W = kDemoMovieWidth, H = kDemoMovieHeight;

// A line of text as coverage (0..255), w x h, drawn once.
struct CCoverage {
    int w = 0, h = 0;
    std::vector<unsigned char> alpha;
};

// Works in two passes: the first adds up the advances to size the mask, the second renders each
// glyph into it. Each byte of the text is looked up as a character code of its own, so titles must
// keep to plain ASCII. On failure *out may be partly drawn and should not be used.
bool DrawText(const std::string &fontDir, const std::string &text, int pixels, CCoverage *out, std::string *error)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const std::string path = fontDir + "/DejaVuSans-Bold.ttf";
    bool ok = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0 &&
              FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels) == 0;
    if (ok) {
        // FreeType gives these in 1/64 pixel, so shifting by 6 gives whole pixels. The descender
        // is negative below the baseline; shifting before negating rounds its depth up, so -608
        // (9.5 pixels) becomes 10.
        const int ascent = (int)(face->size->metrics.ascender >> 6);
        const int descent = (int)(-(face->size->metrics.descender >> 6));
        int width = 0;
        // Adding 32 before the shift rounds to the nearest pixel: 650 gives 10 and 680 gives 11.
        // The pen in the second pass must round the same way, or the text would outgrow the width
        // measured here.
        for (unsigned char c : text)
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
                width += (int)((face->glyph->advance.x + 32) >> 6);
        // One spare column on each side, which is why the pen starts at 1.
        out->w = width + 2;
        out->h = ascent + descent;
        out->alpha.assign((size_t)out->w * (size_t)out->h, 0);
        int pen = 1;
        for (unsigned char c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
                ok = false;
                break;
            }
            const FT_Bitmap &bitmap = face->glyph->bitmap;
            // bitmap_left is the glyph's offset from the pen and bitmap_top its height above the
            // baseline, which lies ascent rows down the mask.
            const int left = pen + face->glyph->bitmap_left, top = ascent - face->glyph->bitmap_top;
            for (int row = 0; row < (int)bitmap.rows; row++)
                for (int col = 0; col < (int)bitmap.width; col++) {
                    const int x = left + col, y = top + row;
                    // A glyph can reach past its advance or the font's ascent, so stray pixels are
                    // dropped and not written outside the mask.
                    if (x >= 0 && x < out->w && y >= 0 && y < out->h) {
                        unsigned char &pixel = out->alpha[(size_t)y * (size_t)out->w + (size_t)x];
                        // The larger value wins, so the empty part of one glyph's box does not
                        // erase the edge of its neighbour. Rows are stepped by pitch because they
                        // may be padded beyond the width.
                        pixel = std::max(pixel, bitmap.buffer[row * bitmap.pitch + col]);
                    }
                }
            pen += (int)((face->glyph->advance.x + 32) >> 6);
        }
    }
    // Either handle may still be null if an early step failed. The face belongs to the library and
    // is released before it.
    if (face != nullptr)
        FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
    if (!ok && error != nullptr)
        *error = "cannot draw the movie title with " + path;
    return ok;
}

struct CTitles {
    CCoverage title, line;
};

// Mixes one pixel towards colour by coverage, 0 to 255, and ignores points outside the frame, so
// callers need not clip. Adding 127 rounds the division: 100 blended towards 240 at 128 gives
// 43547 / 255 = 170. Coverage above 255 would make the first weight negative.
void Blend(std::vector<unsigned char> &rgb, int x, int y, const unsigned char colour[3], int coverage)
{
    if (x < 0 || x >= W || y < 0 || y >= H || coverage <= 0)
        return;
    unsigned char *p = &rgb[((size_t)y * W + (size_t)x) * 3];
    for (int c = 0; c < 3; c++)
        p[c] = (unsigned char)((p[c] * (255 - coverage) + colour[c] * coverage + 127) / 255);
}

// x1 and y1 are exclusive, so a rectangle from y to y + 1 is one row high. Clipping in the loop
// bounds lets the court run past the frame's edges.
void Rect(std::vector<unsigned char> &rgb, int x0, int y0, int x1, int y1, const unsigned char colour[3])
{
    for (int y = std::max(0, y0); y < std::min(H, y1); y++)
        for (int x = std::max(0, x0); x < std::min(W, x1); x++)
            Blend(rgb, x, y, colour, 255);
}

// A line of the court from (x0, y0) to (x1, y1), two pixels wide.
void Line(std::vector<unsigned char> &rgb, float x0, float y0, float x1, float y1, const unsigned char colour[3])
{
    // One step more than the longer side, so neighbouring samples are never over a pixel apart and
    // the line has no gaps. The extra step also keeps the division below from being by zero when
    // both ends coincide. A sideline spanning 90 by 159 takes 160 steps.
    const int steps = (int)std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) + 1;
    for (int i = 0; i <= steps; i++) {
        const float t = (float)i / (float)steps;
        const int x = (int)std::lround(x0 + (x1 - x0) * t), y = (int)std::lround(y0 + (y1 - y0) * t);
        Rect(rgb, x, y, x + 2, y + 2, colour);
    }
}

// Strength scales the whole mask for fading: a coverage of 128 at strength 100 blends at 50. At
// strength 0 nothing is drawn.
void Stamp(std::vector<unsigned char> &rgb, const CCoverage &text, int x, int y, const unsigned char colour[3],
           int strength)
{
    for (int row = 0; row < text.h; row++)
        for (int col = 0; col < text.w; col++)
            Blend(rgb, x + col, y + row, colour, text.alpha[(size_t)row * (size_t)text.w + (size_t)col] * strength / 255);
}

// Paints from back to front, so the order of the calls decides what covers what: sky, court,
// lines, net, shadow, ball, title band, text.
void DrawFrame(const CDemoMovie &movie, const CTitles &titles, int frame, std::vector<unsigned char> *out)
{
    std::vector<unsigned char> &rgb = *out;
    // Sets the size Blend relies on and clears the last frame; a buffer passed in again keeps its
    // memory.
    rgb.assign((size_t)W * H * 3, 0);
    // The movie's m_Hue picks a row here and in surface, so it must be 0, 1 or 2. A further hue
    // needs a row in both.
    const unsigned char sky[3][3] = {{18, 40, 30}, {16, 24, 48}, {44, 22, 16}};
    const unsigned char surface[3][3] = {{40, 120, 60}, {40, 80, 150}, {176, 88, 48}};
    const unsigned char white[3] = {240, 240, 240}, net[3] = {30, 30, 30}, ball[3] = {230, 230, 60};
    const unsigned char gold[3] = {250, 210, 70};
    Rect(rgb, 0, 0, W, H, sky[movie.m_Hue]);
    // The court: a trapezoid from the far baseline (y 70) to the near one (y 230).
    for (int y = 70; y < 232; y++) {
        // t is 0 at y 70 and 1 at y 230, so half the court's width grows from 90 through 135 at y
        // 150 to 180. The surface reaches 12 pixels further on each side.
        const float t = (float)(y - 70) / 160.0f;
        const int half = (int)(90 + 90 * t);
        Rect(rgb, W / 2 - half - 12, y, W / 2 + half + 12, y + 1, surface[movie.m_Hue]);
    }
    Line(rgb, W / 2 - 90, 70, W / 2 + 90, 70, white);
    Line(rgb, W / 2 - 180, 229, W / 2 + 180, 229, white);
    Line(rgb, W / 2 - 90, 70, W / 2 - 180, 229, white);
    Line(rgb, W / 2 + 90, 70, W / 2 + 180, 229, white);
    Line(rgb, W / 2, 100, W / 2, 200, white);
    // The cross lines end just inside the sidelines: the court's half width is 106 at y 100 and
    // 163 at y 200, against 103 and 158 here. Changing the trapezoid means working these out
    // again.
    Line(rgb, W / 2 - 103, 100, W / 2 + 103, 100, white);
    Line(rgb, W / 2 - 158, 200, W / 2 + 158, 200, white);
    Rect(rgb, W / 2 - 140, 138, W / 2 + 140, 146, net);
    // The ball: across the court and back on a bouncing arc, with its shadow.
    const float t = (float)frame / (float)movie.m_Frames;
    // Moves steadily from 120 pixels left of the middle towards 120 right of it. t stays below 1,
    // since the last frame is m_Frames - 1.
    const float bx = W / 2 - 120 + 240 * t;
    // The spot on the ground swings between y 112 and 220, and height lifts the ball off it in
    // three hops. At frame 25 of 75, t is a third: ground is 220 and height 0, so the ball touches
    // down on its shadow.
    const float ground = 112 + 108 * (0.5f + 0.5f * std::sin(t * 3.14159f * 1.5f));
    const float height = 60 * std::fabs(std::sin(t * 3.14159f * 3.0f));
    const unsigned char shadow[3] = {20, 40, 20};
    // An ellipse with radii 6 and 4 in whole numbers: 6 * 6 * 16 and 4 * 4 * 36 both give 576. It
    // is blended at half strength so the court shows through.
    for (int dy = -4; dy <= 4; dy++)
        for (int dx = -6; dx <= 6; dx++)
            if (dx * dx * 16 + dy * dy * 36 <= 576)
                Blend(rgb, (int)bx + dx, (int)ground + dy, shadow, 128);
    for (int dy = -5; dy <= 5; dy++)
        for (int dx = -5; dx <= 5; dx++)
            if (dx * dx + dy * dy <= 25)
                Blend(rgb, (int)bx + dx, (int)(ground - height) + dy, ball, 255);
    // The title fades in over the second half, its line a little later.
    const int fadeStart = movie.m_Frames / 3, fadeEnd = movie.m_Frames * 2 / 3;
    // Strength climbs from 0 at a third of the movie to 255 at two thirds. With 75 frames that is
    // frame 25 to 50, so frame 40 gives 15 * 255 / 25 = 153. The max keeps a very short movie from
    // dividing by zero.
    const int strength = std::clamp((frame - fadeStart) * 255 / std::max(1, fadeEnd - fadeStart), 0, 255);
    // The band is there from the first frame, whatever the fade, and hides any ball or court
    // behind the text. The 12 covers the gaps: 4 rows above the title, 4 between the lines and 4
    // below.
    Rect(rgb, 0, 20, W, 20 + titles.title.h + titles.line.h + 12, sky[movie.m_Hue]);
    Stamp(rgb, titles.title, (W - titles.title.w) / 2, 24, gold, strength);
    // The small line stays hidden until the title passes half strength and reaches full strength
    // with it: a strength of 153 gives 51 here, and 255 gives 255.
    Stamp(rgb, titles.line, (W - titles.line.w) / 2, 28 + titles.title.h, white,
          std::clamp(strength * 2 - 255, 0, 255));
}

bool MakeTitles(const CDemoMovie &movie, const std::string &fontDir, CTitles *titles, std::string *error)
{
    return DrawText(fontDir, movie.m_Title, 36, &titles->title, error) &&
           DrawText(fontDir, movie.m_Line, 14, &titles->line, error);
}

// Brightness is kept for each pixel, colour for each block of two by two. The frame's rows are
// stepped by linesize, which may be larger than the width.
void ToYuv(const std::vector<unsigned char> &rgb, AVFrame *frame)
{
    auto luma = [](const unsigned char *p) {
        // Black comes out as 16 and white as 235, the ends of the limited range.
        return (int)std::lround(16 + 0.257 * p[0] + 0.504 * p[1] + 0.098 * p[2]);
    };
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            frame->data[0][y * frame->linesize[0] + x] = (uint8_t)luma(&rgb[((size_t)y * W + (size_t)x) * 3]);
    for (int y = 0; y < H / 2; y++)
        for (int x = 0; x < W / 2; x++) {
            double r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; k++) {
                // k / 2 chooses the row of the block and k % 2 the column, so the four values of k
                // visit its four pixels.
                const unsigned char *p = &rgb[((size_t)(2 * y + k / 2) * W + (size_t)(2 * x + k % 2)) * 3];
                r += p[0] / 4.0;
                g += p[1] / 4.0;
                b += p[2] / 4.0;
            }
            // The three weights add up to zero in both colour planes, so any grey gives exactly
            // 128.
            frame->data[1][y * frame->linesize[1] + x] = (uint8_t)std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b);
            frame->data[2][y * frame->linesize[2] + x] = (uint8_t)std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b);
        }
}

// Sends one frame (null: flush) and writes every packet that comes out.
bool Encode(AVFormatContext *out, AVCodecContext *context, AVStream *stream, AVFrame *frame)
{
    if (avcodec_send_frame(context, frame) < 0)
        return false;
    AVPacket *packet = av_packet_alloc();
    int r;
    while ((r = avcodec_receive_packet(context, packet)) == 0) {
        // The encoder counts in frames, but the muxer may have chosen another time base when the
        // header was written, so the times are converted for each packet.
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves it blank, so the same packet can receive the
        // next one.
        if (av_interleaved_write_frame(out, packet) < 0) {
            av_packet_free(&packet);
            return false;
        }
    }
    av_packet_free(&packet);
    // EAGAIN means the encoder wants another frame, and EOF that a flush has finished. Any other
    // code is a real failure.
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
}

} // namespace

const std::vector<CDemoMovie> &DemoIntroMovies() { return kMovies; }

const std::vector<CDemoMovie> &DemoMenuMovies() { return kMenuMovies; }

// Draws the titles anew on each call, which suits single pictures; for a run of frames the cost of
// the font work repeats.
bool DemoIntroMovieFrame(const CDemoMovie &movie, const std::string &fontDir, int frame,
                         std::vector<unsigned char> *rgb, std::string *error)
{
    CTitles titles;
    if (!MakeTitles(movie, fontDir, &titles, error))
        return false;
    DrawFrame(movie, titles, frame, rgb);
    return true;
}

bool DemoWriteIntroMovie(const CDemoMovie &movie, const std::string &fontDir, const std::string &path,
                         std::string *error)
{
    // Done before any FFmpeg object exists, so a missing font can return at once with nothing to
    // release.
    CTitles titles;
    if (!MakeTitles(movie, fontDir, &titles, error))
        return false;
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext *out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "mpeg", path.c_str()) < 0 || out == nullptr) {
        if (error != nullptr)
            *error = "no MPEG system stream muxer";
        return false;
    }
    // Keeps library version text out of the file. Together with the encoder's own flag and its
    // single thread, this helps repeated builds give the same bytes.
    out->flags |= AVFMT_FLAG_BITEXACT;
    AVCodecContext *context = nullptr;
    AVFrame *frame = nullptr;
    const char *failure = nullptr;
    // Runs once. A break from any step leads to the shared cleanup below, with failure holding the
    // reason.
    do {
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
        if (codec == nullptr) {
            failure = "no MPEG-1 video encoder";
            break;
        }
        context = avcodec_alloc_context3(codec);
        context->width = W;
        context->height = H;
        context->time_base = AVRational{1, kDemoMovieRate};
        context->framerate = AVRational{kDemoMovieRate, 1};
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->gop_size = 12;
        // Without B frames the packets leave the encoder in display order.
        context->max_b_frames = 0;
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
        // With the QSCALE flag this fixes the quantiser at 4; the factor turns it into the
        // encoder's lambda units.
        context->global_quality = FF_QP2LAMBDA * 4;
        // The quality is fixed; the rate only tells the muxer how fast to
        // deliver, and must exceed the busiest second's so no frame is late.
        context->bit_rate = 2000000;
        if (avcodec_open2(context, codec, nullptr) < 0) {
            failure = "the MPEG-1 video encoder will not open";
            break;
        }
        AVStream *stream = avformat_new_stream(out, nullptr);
        // Comes after the encoder is opened, since opening can fill in details the muxer needs.
        avcodec_parameters_from_context(stream->codecpar, context);
        stream->time_base = context->time_base;
        frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = W;
        frame->height = H;
        av_frame_get_buffer(frame, 0);
        if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0) {
            failure = "cannot write the movie file";
            break;
        }
        std::vector<unsigned char> rgb;
        bool good = true;
        for (int n = 0; good && n < movie.m_Frames; n++) {
            // The encoder may still hold a reference to the last picture's buffer. This gives the
            // frame a buffer of its own if so, and drawing then cannot change a picture already
            // sent.
            av_frame_make_writable(frame);
            DrawFrame(movie, titles, n, &rgb);
            ToYuv(rgb, frame);
            // Counted in the time base of one frame, so the frame number is the time stamp.
            frame->pts = n;
            good = Encode(out, context, stream, frame);
        }
        // The flush brings out packets the encoder still holds and must come before the trailer
        // closes the stream. After a bad frame neither is attempted.
        if (!good || !Encode(out, context, stream, nullptr) || av_write_trailer(out) < 0)
            failure = "encoding the movie failed";
    } while (false);
    // Freeing the format context does not close its file, so that happens first. pb is still null
    // if a step before opening the file failed.
    if (out->pb != nullptr)
        avio_closep(&out->pb);
    avformat_free_context(out);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    if (failure != nullptr && error != nullptr)
        *error = failure;
    return failure == nullptr;
}
