// The transparency checkerboard under the picture: squares of a side in picture pixels, counted
// from the picture's bottom-left corner, the one there dark, drawn without smoothing. Only the
// squares on screen are made, in device pixels, so the memory follows the view's size and not
// the square's: a side of 30,000 pixels costs what a side of 10 does.
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <cstddef>

class QPainter;

namespace lumatel {

class CheckerBoard {
 public:
  static constexpr double kDefaultSide = 10;
  static constexpr double kSmallestSide = 2;
  static constexpr double kLightWhite = 0.86;
  static constexpr double kDarkWhite = 0.68;

  // The side from a stored preference: one that is not a finite number counts as the default,
  // one below the smallest as the smallest.
  static double sideOf(double preferred);

  double side() const { return side_; }
  void setSide(double side);

  // Paints the squares over the picture's part inside `visible` (the widget's rectangle):
  // `picture` is the picture's rectangle and `scale` the size of one picture pixel, both in
  // logical pixels. The squares are made again only when the view, the side or the device
  // changed.
  void paint(QPainter& painter, const QRectF& picture, double scale, const QRect& visible);

  // The pixels held for the squares on screen.
  std::size_t bytes() const { return static_cast<std::size_t>(image_.sizeInBytes()); }

 private:
  struct Key {
    QRectF picture;
    double scale = 0;
    double side = 0;
    double deviceRatio = 0;
    QRect device;
    friend bool operator==(const Key&, const Key&) = default;
  };
  void make(const Key& key);

  double side_ = kDefaultSide;
  Key made_;
  QImage image_;
};

}  // namespace lumatel
