// Inside the on-device segmenter: the foreground of the reduced colour copy by a seeded
// grabCut, and its instances. This is a heuristic: no learned segmentation model ships with
// Debian, and none may be fetched, so the foreground is what grabCut separates from seeds laid
// around a detected face (or from a rectangle inset from the borders without one). Only the
// vision layer's own sources include this header.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "platform/vision/PixelBuffer.h"

namespace lumatel {

// A face box on the working copy: pixels, origin at the top-left, y downward.
struct WorkingFace {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct ForegroundSegmentation {
  cv::Mat instances;      // CV_8UC1 on the working copy: 0 background, k instance k
  int instanceCount = 0;  // instances are 1 ... instanceCount
  cv::Mat person;         // CV_8UC1, 255 on the people holding a face; empty without a face
};

// grabCut's starting labels (cv::GC_BGD ...) for a picture of `size` with these faces: probable
// background everywhere, definite background on a top band and the upper side borders,
// probable foreground on each head and a band about three face widths wide under it down to
// the bottom, definite foreground on each face core and torso core.
cv::Mat faceSeeds(cv::Size size, const std::vector<WorkingFace>& faces);

// The foreground (255) of a CV_8UC3 working copy: grabCut seeded by the faces, or from the
// rectangle inset 5 % at the left, top and right down to the bottom edge when there is none.
// All 0 for a copy too small to separate anything. Throws VisionRequestError when grabCut
// fails.
cv::Mat segmentForeground(const cv::Mat& rgb, const std::vector<WorkingFace>& faces);

// The instances of a foreground mask (CV_8UC1, non-zero = foreground): its 8-connected
// components of more than 1 % of the picture, numbered 1, 2, ... in the order in which their
// first pixels come row by row, into `labels` (CV_8UC1 of the same size). None when the
// foreground covers more than 95 % of the picture or touches all four borders. Returns the
// count.
int foregroundInstances(const cv::Mat& foreground, cv::Mat& labels);

// 255 on the components of the foreground that hold the centre of a face or of its torso core
// (so that a body cut from its head by a collar of the background's colour stays), 0 elsewhere.
cv::Mat componentsOfPeople(const cv::Mat& foreground, const std::vector<WorkingFace>& faces);

// A one-byte soft mask of `width` x `height` from a 0/255 mask of the working copy: blurred
// by about one working pixel and scaled up with linear interpolation.
PixelBuffer scaledSoftMask(const cv::Mat& binary, int width, int height);

ForegroundSegmentation segmentation(const cv::Mat& rgb, const std::vector<WorkingFace>& faces);

}  // namespace lumatel
