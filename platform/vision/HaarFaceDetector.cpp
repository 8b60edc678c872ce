#include "platform/vision/HaarFaceDetector.h"

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv/cv_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <string>

#include "platform/vision/FaceLandmarkRegions.h"
#include "platform/vision/RequestAnalysis.h"
#include "platform/vision/VisionError.h"

namespace lumatel {
namespace {

constexpr const char* kFaceCascade = "haarcascade_frontalface_alt2.xml";
constexpr const char* kEyeCascade = "haarcascade_eye.xml";

// A face must fill at least this fraction of the picture's shorter side: a small fixed
// minimum finds faces in badges, buttons and prints once a picture is large.
constexpr int kMinFaceFraction = 8;

struct Cascades {
  cv::CascadeClassifier face;
  cv::CascadeClassifier eye;
};

void loadCascade(cv::CascadeClassifier& cascade, const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw VisionRequestError("Face detection needs the file " + path.string() +
                             ", which is missing (it comes with the opencv-data package).");
  }
  bool loaded = false;
  try {
    loaded = cascade.load(path.string());
  } catch (const cv::Exception&) {
    loaded = false;
  }
  if (!loaded) {
    throw VisionRequestError("Face detection could not read its cascade file " + path.string() +
                             ".");
  }
}

// The eye cascade's window, and the face width at which an eye (about a fifth of it) fills
// that window comfortably: the upper part of a narrower face is enlarged to that width first.
constexpr int kEyeWindow = 20;
constexpr int kEyeSearchFaceWidth = 120;

// Whether an eye shows in the upper 60 % of the face box, searched in its left and right
// halves.
bool eyeFound(Cascades& cascades, const cv::Mat& equalised, const cv::Rect& face) {
  const cv::Rect upper(face.x, face.y, face.width,
                       std::max(1, static_cast<int>(std::lround(face.height * 0.6))));
  cv::Mat area = equalised(upper);
  if (face.width < kEyeSearchFaceWidth) {
    const double enlarge = static_cast<double>(kEyeSearchFaceWidth) / face.width;
    cv::resize(area, area, cv::Size(), enlarge, enlarge, cv::INTER_LINEAR);
  }
  const int halfWidth = area.cols / 2;
  for (int half = 0; half < 2; ++half) {
    std::vector<cv::Rect> eyes;
    cascades.eye.detectMultiScale(area(cv::Rect(half * halfWidth, 0, halfWidth, area.rows)), eyes,
                                  1.1, 3, 0, cv::Size(kEyeWindow, kEyeWindow));
    if (!eyes.empty()) return true;
  }
  return false;
}

// The face cascade's boxes in which an eye shows, largest first. Requiring an eye keeps out
// patterns that merely look like a face at the cascade's coarse scale.
std::vector<cv::Rect> detectFaces(Cascades& cascades, const cv::Mat& equalised) {
  const int minSide = std::max(1, std::min(equalised.cols, equalised.rows) / kMinFaceFraction);
  std::vector<cv::Rect> boxes;
  cascades.face.detectMultiScale(equalised, boxes, 1.1, 5, 0, cv::Size(minSide, minSide));
  std::vector<cv::Rect> faces;
  for (const cv::Rect& box : boxes) {
    if (eyeFound(cascades, equalised, box)) faces.push_back(box);
  }
  std::stable_sort(faces.begin(), faces.end(),
                   [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
  return faces;
}

}  // namespace

struct HaarFaceDetector::Models {
  // detectMultiScale keeps per-image state inside the classifier, so each request borrows a
  // loaded pair of its own; pairs are kept for later requests.
  std::mutex cascadesMutex;
  std::vector<std::unique_ptr<Cascades>> idleCascades;

  std::mutex predictorMutex;
  std::shared_ptr<const dlib::shape_predictor> predictor;  // read-only once loaded
};

HaarFaceDetector::HaarFaceDetector(HaarFaceDetectorFiles files)
    : files_(std::move(files)), models_(std::make_unique<Models>()) {}

HaarFaceDetector::~HaarFaceDetector() = default;

namespace {

class BorrowedCascades {
 public:
  BorrowedCascades(HaarFaceDetector::Models& models, const HaarFaceDetectorFiles& files);
  ~BorrowedCascades();
  Cascades& operator*() { return *cascades_; }

 private:
  HaarFaceDetector::Models& models_;
  std::unique_ptr<Cascades> cascades_;
};

BorrowedCascades::BorrowedCascades(HaarFaceDetector::Models& models,
                                   const HaarFaceDetectorFiles& files)
    : models_(models) {
  {
    std::lock_guard lock(models_.cascadesMutex);
    if (!models_.idleCascades.empty()) {
      cascades_ = std::move(models_.idleCascades.back());
      models_.idleCascades.pop_back();
      return;
    }
  }
  auto loaded = std::make_unique<Cascades>();
  loadCascade(loaded->face, files.cascadeFolder / kFaceCascade);
  loadCascade(loaded->eye, files.cascadeFolder / kEyeCascade);
  cascades_ = std::move(loaded);
}

BorrowedCascades::~BorrowedCascades() {
  std::lock_guard lock(models_.cascadesMutex);
  models_.idleCascades.push_back(std::move(cascades_));
}

// dlib's 68-point model, read once and shared by every request and thread.
//
// The model was trained on the iBUG 300-W face data set, whose terms ask that it not be used in
// commercial products: a commercial build of this program must ship another landmark model.
std::shared_ptr<const dlib::shape_predictor> sharedPredictor(HaarFaceDetector::Models& models,
                                                             const std::filesystem::path& path) {
  std::lock_guard lock(models.predictorMutex);
  if (models.predictor) return models.predictor;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw VisionRequestError("Face landmarks need the model file " + path.string() +
                             ", which is missing (it comes with the libdlib-data package).");
  }
  auto predictor = std::make_shared<dlib::shape_predictor>();
  try {
    dlib::deserialize(*predictor, file);
  } catch (const std::exception&) {
    throw VisionRequestError("Face landmarks could not read the model file " + path.string() + ".");
  }
  if (predictor->num_parts() != 68) {
    throw VisionRequestError("The face landmark model " + path.string() +
                             " does not have the 68 points it should.");
  }
  models.predictor = predictor;
  return predictor;
}

}  // namespace

std::vector<FaceObservation> HaarFaceDetector::detectFaceLandmarks(
    const ImageRequestHandler& handler) const {
  // Both files are checked before the picture is looked at, so a missing one always fails
  // the request, whether or not the picture holds a face.
  const std::shared_ptr<const dlib::shape_predictor> predictor =
      sharedPredictor(*models_, files_.shapeModel);
  BorrowedCascades cascades(*models_, files_);

  const ReducedGrey& reduced = handler.analysis().reducedGrey();
  const std::vector<cv::Rect> boxes = detectFaces(*cascades, reduced.equalised);

  const LandmarkFrame frame{handler.width(), handler.height(), reduced.factor};
  const dlib::cv_image<unsigned char> grey(reduced.grey);
  std::vector<FaceObservation> observations;
  observations.reserve(boxes.size());
  for (const cv::Rect& box : boxes) {
    const dlib::full_object_detection shape = (*predictor)(
        grey, dlib::rectangle(box.x, box.y, box.x + box.width - 1, box.y + box.height - 1));
    std::vector<cv::Point> points(shape.num_parts());
    for (unsigned long i = 0; i < shape.num_parts(); ++i) {
      points[i] = {static_cast<int>(shape.part(i).x()), static_cast<int>(shape.part(i).y())};
    }
    observations.push_back(
        {landmarkBox(points, frame), landmarkRegions(points, reduced.grey, frame)});
  }
  return observations;
}

}  // namespace lumatel
