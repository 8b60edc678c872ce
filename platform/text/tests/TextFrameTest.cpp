#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/TextFrame.h"

namespace lumatel {
namespace {

using Pixels = std::vector<std::uint8_t>;

AttributedString sample(std::string text, double size = 40) {
  AttributedString s;
  s.string = std::move(text);
  s.font = Font::named("DejaVu Sans", size, false, false);
  s.foregroundColor = Color{ColorSpace::sRGB, 1, 1, 1, 1};
  return s;
}

SizeF measured(const AttributedString& text, double width = 0, double height = 100'000) {
  return suggestFrameSize(text, {width, height});
}

double lineHeight(double size = 40) { return measured(sample("x", size)).height; }

struct Drawing {
  int width, height;
  Pixels pixels;
  std::uint8_t alpha(int x, int y) const {
    return pixels[static_cast<std::size_t>((y * width + x) * 4 + 3)];
  }
  // The rows and columns holding ink: x0, y0, x1, y1 (exclusive); all -1 for none.
  std::array<int, 4> inkBounds() const {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (alpha(x, y) == 0) continue;
        if (b[0] < 0) b = {x, y, x + 1, y + 1};
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
    }
    return b;
  }
};

// Draws into an RGBA context of the given size in canvas coordinates (y downward).
Drawing draw(int width, int height, const std::function<void(BitmapContext&)>& body) {
  Drawing d{width, height, Pixels(static_cast<std::size_t>(width) * height * 4, 0)};
  auto context =
      BitmapContext::create(d.pixels.data(), width, height, static_cast<std::size_t>(width) * 4,
                            BitmapFormat::rgba8Premultiplied);
  EXPECT_NE(context, nullptr);
  context->translateBy(0, height);
  context->scaleBy(1, -1);
  context->setAllowsFontSmoothing(false);
  body(*context);
  return d;
}

Drawing drawFrame(const AttributedString& text, const RectF& frame, int width, int height) {
  return draw(width, height, [&](BitmapContext& c) { drawTextFrame(c, text, frame); });
}

TEST(TextFrameTest, OnePointIsOnePixel) {
  // DejaVu Sans sets a line at about 1.16 of its size; at 96 dpi it would be a third more.
  EXPECT_NEAR(lineHeight(100), 116.4, 2);
  EXPECT_NEAR(lineHeight(10) * 10, lineHeight(100), 10);
}

TEST(TextFrameTest, MeasuresParagraphsLinesAndSpaces) {
  const double line = lineHeight();
  const double ab = measured(sample("ab")).width;
  struct Case {
    const char* name;
    std::string text;
    double width;   // as a multiple of the width of "ab"; negative: just above 0
    double height;  // in lines
  };
  const Case cases[] = {
      {"empty: no width, one line", "", -1, 1},
      {"LF", "ab\ncd", 1, 2},
      {"CR", "ab\rcd", 1, 2},
      {"CRLF is one break", "ab\r\ncd", 1, 2},
      {"a break at the end starts no line", "ab\n", 1, 1},
      {"empty paragraphs have a line", "ab\n\n\ncd", 1, 4},
  };
  for (const Case& c : cases) {
    const SizeF size = measured(sample(c.text));
    if (c.width < 0) {
      EXPECT_EQ(size.width, 0) << c.name;
    } else {
      EXPECT_NEAR(size.width, c.width * ab, 1.5) << c.name;
    }
    EXPECT_NEAR(size.height, c.height * line, 0.01) << c.name;
  }
  // A space has a width of its own, trailing spaces count.
  EXPECT_GT(measured(sample(" ")).width, 5);
  EXPECT_GT(measured(sample("ab  ")).width, ab + 10);
}

TEST(TextFrameTest, WrapsAtWordsAndInsideOverlongWords) {
  const double line = lineHeight();
  const double twoWords = measured(sample("aaa bbb")).width;
  const SizeF wrapped = measured(sample("aaa bbb ccc"), twoWords + 5);
  EXPECT_NEAR(wrapped.height, 2 * line, 0.01);
  EXPECT_NEAR(wrapped.width, twoWords, 15);  // "aaa bbb " with or without its trailing space
  const double word = measured(sample("mmmmmmmmmm")).width;
  const SizeF broken = measured(sample("mmmmmmmmmm"), word / 2);
  EXPECT_GE(broken.height, 2 * line - 0.01);
  EXPECT_LE(broken.width, word / 2 + 0.01);
  // The height constraint keeps only the lines that fit.
  EXPECT_NEAR(measured(sample("a\nb\nc"), 0, 2.5 * line).height, 2 * line, 0.01);
  EXPECT_EQ(measured(sample("a"), 0, line / 2).height, 0);
}

TEST(TextFrameTest, SpacingAndLineHeightGrowTheText) {
  const SizeF plain = measured(sample("abcd\nefgh"));
  AttributedString tracked = sample("abcd\nefgh");
  tracked.kern = 10;
  EXPECT_NEAR(measured(tracked).width, plain.width + 40, 1);
  tracked.kern = -3;
  EXPECT_NEAR(measured(tracked).width, plain.width - 12, 1);
  tracked.kern = std::nan("");
  EXPECT_EQ(measured(tracked).width, plain.width);

  AttributedString spaced = sample("abcd\nefgh");
  spaced.paragraphStyle.lineHeightMultiple = 2;
  EXPECT_NEAR(measured(spaced).height, 2 * plain.height, 0.01);
  // The extra space of a line lies above its glyphs: one line at twice its height draws in the
  // lower half of its box.
  AttributedString single = sample("x");
  single.paragraphStyle.lineHeightMultiple = 2;
  const double box = measured(single).height;
  const Drawing d = drawFrame(single, RectF(0, 0, 60, box), 60, static_cast<int>(box) + 2);
  const auto ink = d.inkBounds();
  ASSERT_GE(ink[1], 0);
  EXPECT_GE(ink[1], box / 2);
}

TEST(TextFrameTest, DrawsUprightInsideTheFrameAndAligned) {
  // "T" has its bar at the top: in canvas coordinates the top rows of its ink are the widest.
  const AttributedString t = sample("T", 60);
  const SizeF size = measured(t);
  const Drawing d = drawFrame(t, RectF(10, 5, size.width, size.height), 100, 90);
  const auto ink = d.inkBounds();
  ASSERT_GE(ink[0], 0);
  // An antialiased edge may reach into the pixel before the frame.
  EXPECT_GE(ink[0], 9);
  EXPECT_GE(ink[1], 5);
  EXPECT_LE(ink[2], 10 + std::ceil(size.width));
  EXPECT_LE(ink[3], 5 + std::ceil(size.height));
  const auto rowInk = [&](int y) {
    int n = 0;
    for (int x = 0; x < d.width; ++x) n += d.alpha(x, y) > 128;
    return n;
  };
  EXPECT_GT(rowInk(ink[1] + 2), 3 * rowInk(ink[3] - 3));

  // Centred and right-aligned lines sit in the middle and at the right of the frame's width.
  struct Case {
    TextAlignment alignment;
    double share;
  };
  for (const Case& c : {Case{TextAlignment::left, 0}, Case{TextAlignment::center, 0.5},
                        Case{TextAlignment::right, 1}}) {
    AttributedString text = sample("ab");
    text.paragraphStyle.alignment = c.alignment;
    const double width = measured(text).width;
    const Drawing aligned = drawFrame(text, RectF(0, 0, 200, 60), 200, 60);
    const auto b = aligned.inkBounds();
    EXPECT_NEAR((b[0] + b[2]) / 2.0, c.share * (200 - width) + width / 2, 3)
        << static_cast<int>(c.alignment);
  }
}

TEST(TextFrameTest, DrawsThroughTheClipInTheContextsColour) {
  AttributedString text = sample("Wm", 50);
  text.foregroundColor = Color{ColorSpace::sRGB, 1, 0.5, 0, 0.5};
  const SizeF size = measured(text);
  const RectF frame(2, 2, size.width, size.height);
  const Drawing clipped = draw(120, 80, [&](BitmapContext& c) {
    c.clipToPath(Path::rect(RectF(0, 0, 40, 80)));
    drawTextFrame(c, text, frame);
  });
  const auto ink = clipped.inkBounds();
  ASSERT_GE(ink[0], 0);
  EXPECT_LE(ink[2], 40);
  bool partial = false;
  for (std::size_t i = 0; i < clipped.pixels.size(); i += 4) {
    const std::uint8_t* p = &clipped.pixels[i];
    EXPECT_LE(p[0], p[3]);
    EXPECT_LE(p[3], 128);
    EXPECT_EQ(p[2], 0);
    partial = partial || (p[3] > 0 && p[3] < 120);
  }
  EXPECT_TRUE(partial) << "glyph edges are antialiased";
}

TEST(TextFrameTest, DrawingIsReentrant) {
  AttributedString text = sample("Reentrant text\nacross threads", 30);
  text.paragraphStyle.alignment = TextAlignment::center;
  const SizeF size = measured(text);
  const RectF frame(3, 3, size.width, size.height);
  const int w = static_cast<int>(size.width) + 8, h = static_cast<int>(size.height) + 8;
  const Pixels reference = drawFrame(text, frame, w, h).pixels;
  std::vector<Pixels> results(4);
  std::vector<std::thread> threads;
  for (Pixels& result : results) {
    threads.emplace_back([&] { result = drawFrame(text, frame, w, h).pixels; });
  }
  for (std::thread& t : threads) t.join();
  for (const Pixels& result : results) EXPECT_EQ(result, reference);
}

TEST(TextFrameTest, FramesFarAwayOrUndefinedDrawNothing) {
  const AttributedString text = sample("far", 40);
  const RectF frames[] = {RectF(1e300, 0, 100, 60), RectF(-5e6, 0, 100, 60),
                          RectF(std::nan(""), 0, 100, 60), RectF(0, 0, 1e300, 60)};
  for (const RectF& frame : frames) {
    AttributedString right = text;
    right.paragraphStyle.alignment = TextAlignment::right;
    const Drawing d = drawFrame(right, frame, 50, 50);
    EXPECT_EQ(d.inkBounds()[0], -1) << frame.origin.x << " " << frame.size.width;
  }
}

}  // namespace
}  // namespace lumatel
