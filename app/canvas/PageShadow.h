// The soft shadow the picture casts on the well: black at 0.65, blurred with a radius of 16
// view points (a Gaussian of sigma 8) and dropped 5 points, the same at every zoom. Along a
// side longer than the blur the shadow is drawn from cached pieces (the rise at one end, the
// fall at the other, one pixel stretched between), across a shorter side from the exact blur
// of that side; so neither the cost nor the memory grows with the zoom.
#pragma once

#include <QImage>
#include <QRectF>
#include <array>
#include <cstddef>
#include <vector>

class QPainter;

namespace lumatel {

class PageShadow {
 public:
  static constexpr double kOpacity = 0.65;
  static constexpr double kRadius = 16;  // view points
  static constexpr double kDrop = 5;     // view points, downwards

  // Paints the part inside `visible` of the shadow of `picture` (both in logical pixels);
  // `pointScale` is the logical pixels of one view point.
  void paint(QPainter& painter, const QRectF& picture, double pointScale, const QRectF& visible);

  std::size_t bytes() const;

 private:
  // The pieces of one axis of the shadow.
  enum class Piece { rise, middle, fall, exact };
  struct Segment {
    Piece piece;
    double start;                 // device pixels
    double length;                // device pixels
    std::vector<double> profile;  // coverage per pixel (one value for the middle, stretched)
  };
  std::vector<Segment> segments(double low, double high) const;
  void prepare(double sigma);

  double sigma_ = -1;  // device pixels, of the pieces held
  int margin_ = 0;     // how far, in device pixels, the blur reaches either side of an edge
  std::vector<double> rise_;
  // The products of rise, middle and fall across and down, made when first drawn.
  std::array<QImage, 9> pieces_;
};

}  // namespace lumatel
