// Pictures coming in: a new empty picture, a file opened as a new picture, and pixels placed
// as a new layer of the current one.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>

#include "app/model/LumatelModel.h"
#include "app/model/OpenError.h"
#include "app/model/RecentDocuments.h"
#include "engine/io/ExportError.h"
#include "engine/io/ImageImport.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/LumatelImport.h"
#include "platform/imageio/ReadableFormats.h"

namespace lumatel {

namespace {

// The OpenError of a failed call on the file, by the system's error number.
OpenError openFailure(const std::filesystem::path& path, int number) {
  switch (number) {
    case ENOENT:
    case ENOTDIR:
      return OpenError::missing(path);
    case EACCES:
    case EPERM:
      return OpenError::noPermission(path);
    case EISDIR:
      return OpenError::folder(path);
    default:
      return OpenError::unreadable(path);
  }
}

// Opens the file for reading, or throws OpenError when it is not there, is a folder, may not be
// read or is no regular file (a pipe would block the open).
int openForReading(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) throw openFailure(path, error.value());
  if (std::filesystem::is_directory(status)) throw OpenError::folder(path);
  if (!std::filesystem::is_regular_file(status)) throw OpenError::unreadable(path);
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) throw openFailure(path, errno);
  return descriptor;
}

// Says with an OpenError why a file cannot be opened, before a reader that only knows of
// damaged data tries it.
void requireReadable(const std::filesystem::path& path) { ::close(openForReading(path)); }

// A file's bytes mapped into memory for as long as the object lives.
class MappedFile {
 public:
  // Throws OpenError as openForReading does, and ExportError::cannotRead for an empty file.
  explicit MappedFile(const std::filesystem::path& path) {
    const int descriptor = openForReading(path);
    if (!file_.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(descriptor);
      throw OpenError::unreadable(path);
    }
    const qint64 size = file_.size();
    if (size <= 0) throw ExportError::cannotRead();
    const uchar* mapped = file_.map(0, size);
    if (!mapped) throw OpenError::unreadable(path);
    bytes_ = std::span(mapped, static_cast<std::size_t>(size));
  }

  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  QFile file_;
  std::span<const std::uint8_t> bytes_;
};

// Absolute, without "." and ".." parts or a trailing separator: two spellings of one file
// compare equal.
std::filesystem::path cleanPath(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(file, error);
  if (error) absolute = file;
  absolute = absolute.lexically_normal();
  if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path()) {
    absolute = absolute.parent_path();
  }
  return absolute;
}

std::string lowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The pixels redrawn at the size with high interpolation; none when no image or context can be
// made of them.
std::optional<RGBABuffer> shrunk(const RGBABuffer& buffer, int width, int height) {
  // Over the buffer's own bytes, which outlive the image: the picture is not copied first.
  const std::optional<Image> image =
      Image::overRGBA8Premultiplied(buffer.data(), buffer.width(), buffer.height(),
                                    static_cast<std::size_t>(buffer.width()) * 4, nullptr);
  if (!image) return std::nullopt;
  RGBABuffer out(width, height);
  const std::unique_ptr<BitmapContext> context = out.makeContext();
  if (!context) return std::nullopt;
  context->setInterpolationQuality(InterpolationQuality::high);
  context->drawImage(*image, RectF(0, 0, width, height));
  return out;
}

}  // namespace

void LumatelModel::newDocument(std::int64_t width, std::int64_t height, double dpi,
                               std::optional<OmbrelColor> background, const std::string& name) {
  std::shared_ptr<LumatelDocument> document;
  try {
    document = std::make_shared<LumatelDocument>(std::clamp(width, kMinimumSide, kMaximumSide),
                                                 std::clamp(height, kMinimumSide, kMaximumSide),
                                                 dpi, background);
  } catch (const std::exception&) {
    // A filled picture of the largest size may not find the memory for its pixels.
    show("New Picture", failureText(std::current_exception()));
    return;
  }
  add(std::make_shared<DocSession>(std::move(document), name, std::nullopt));
}

void LumatelModel::add(DocSessionPtr session) {
  const DocSession& added = *session;
  updateSessions([&](Sessions& sessions) { sessions.push_back(session); });
  setCurrentID(added.id());
  setStatus(added.name() + " \u2014 " + std::to_string(added.doc()->width()) + " \u00D7 " +
            std::to_string(added.doc()->height()) + " px");
}

const std::vector<FileType>& LumatelModel::openTypes() {
  static const std::vector<FileType> types = {
      {"All Pictures", imageio::readablePictureExtensions()},
      {"PNG", {"png"}},
      {"JPEG", {"jpg", "jpeg"}},
      {"TIFF", {"tif", "tiff"}},
      {"HEIC/HEIF", {"heic", "heif"}},
      {"GIF", {"gif"}},
      {"BMP", {"bmp"}},
      {"Photoshop PSD", {"psd"}},
      {"Lumatel Document", {std::string(LumatelFile::fileExtension)}},
      {"Ombrel Document", {"ombrel"}},
  };
  return types;
}

void LumatelModel::openPanel() {
  if (!panels_) return;
  const std::vector<std::filesystem::path> files =
      panels_->openPanel({openTypes(), "Open pictures, Photoshop PSDs or Lumatel documents", true});
  for (const std::filesystem::path& file : files) open(file);
}

void LumatelModel::open(const std::filesystem::path& file) {
  const std::filesystem::path path = cleanPath(file);
  for (const DocSessionPtr& session : sessions_) {
    if (session->fileURL && cleanPath(*session->fileURL) == path) {
      setCurrentID(session->id());
      return;
    }
  }
  std::shared_ptr<LumatelDocument> document;
  try {
    requireReadable(path);
    document = LumatelImport::document(path);
  } catch (const std::exception&) {
    show("Can't open \u201C" + path.filename().string() + "\u201D",
         failureText(std::current_exception()));
    return;
  }
  const std::string extension = lowerCased(path.extension().string());
  const bool native =
      extension.size() > 1 && std::string_view(extension).substr(1) == LumatelFile::fileExtension;
  add(std::make_shared<DocSession>(std::move(document), path.stem().string(),
                                   native ? std::optional(path) : std::nullopt));
  RecentDocuments::note(path);
}

void LumatelModel::importAsLayerPanel() {
  if (!panels_) return;
  const std::vector<std::filesystem::path> files =
      panels_->openPanel({openTypes(), "Place pictures as new layers", true});
  for (const std::filesystem::path& file : files) {
    if (!current()) {
      open(file);
    } else {
      importAsLayer(file);
    }
  }
}

void LumatelModel::importAsLayer(const std::filesystem::path& file) {
  if (!current()) {
    open(file);
    return;
  }
  const std::filesystem::path path = cleanPath(file);
  std::optional<ImportedPicture> picture;
  try {
    const MappedFile mapped(path);
    picture = ImageImport::decode(mapped.bytes());
  } catch (const std::exception&) {
    picture.reset();
  }
  if (!picture) {
    show("Can't place this picture",
         "the system could not read \u201C" + path.filename().string() + "\u201D.");
    return;
  }
  placeBuffer(picture->buffer, path.stem().string());
}

std::vector<std::filesystem::path> LumatelModel::recentDocuments() const {
  return RecentDocuments::list();
}

void LumatelModel::clearRecentDocuments() { RecentDocuments::clear(); }

void LumatelModel::placeBuffer(const RGBABuffer& buffer, const std::string& name,
                               std::optional<PixelPoint> at) {
  act("Place " + name, [&](LumatelDocument& document) {
    const std::int64_t canvasWidth = document.width();
    const std::int64_t canvasHeight = document.height();
    const double scale = std::min({1.0, static_cast<double>(canvasWidth) / buffer.width(),
                                   static_cast<double>(canvasHeight) / buffer.height()});
    std::optional<RGBABuffer> scaled;
    if (scale < 1) {
      const int width = std::max(1, static_cast<int>(buffer.width() * scale));
      const int height = std::max(1, static_cast<int>(buffer.height() * scale));
      scaled = shrunk(buffer, width, height);
    }
    const RGBABuffer& placed = scaled ? *scaled : buffer;
    const std::int64_t width = placed.width();
    const std::int64_t height = placed.height();
    // An origin from the pasteboard may come from any program: beyond these limits nothing of
    // the layer would reach the canvas anyway, and every edge stays far inside 64 bits.
    const std::int64_t x = at ? std::clamp(at->x, -(canvasWidth + width), canvasWidth + width)
                              : (canvasWidth - width) / 2;
    const std::int64_t y = at ? std::clamp(at->y, -(canvasHeight + height), canvasHeight + height)
                              : (canvasHeight - height) / 2;
    LumatelLayer layer = LumatelLayer::pixelLayer(name, document.grid());
    layer.pixels->write(placed, IRect{x, y, width, height});
    document.insert(std::move(layer), true);
    return true;
  });
}

}  // namespace lumatel
