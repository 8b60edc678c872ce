#include "platform/imageio/ReaderMessages.h"

#include <tiffio.h>

#include <QLoggingCategory>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace lumatel::imageio {
namespace {

// Phrases of the JPEG, PNG and TIFF libraries' messages (in lower case) that mean part of the
// picture was not read: its data ran out, was corrupt, or lay outside the file.
constexpr std::string_view kLostDataPhrases[] = {
    "premature end",  // libjpeg: the scan data ran out
    "premature eof",  // libtiff's fax decoders
    "premature eol",
    "corrupt",  // libjpeg's "Corrupt JPEG data: …", also as libtiff passes it on
    "crc error",
    "io error",  // libtiff: "IO error during reading of …; tag ignored"
    "read error",     "seek error",     "not enough",
    "truncated",      "unexpected end", "inconsistent progression",
    "not terminated",
};

// Junk before the end-of-image marker: every scan was complete when the JPEG library met it.
constexpr std::string_view kJunkBeforeEnd = "extraneous bytes before marker 0xd9";

// libtiff's error for a tag it knows nothing of: "… custom tag 50001 (Tag 50001) is
// TIFF_SETGET_UNDEFINED and thus tag is not read from file".
constexpr std::string_view kUnknownTiffTag = "custom tag";

// The PNG chunks the decoded picture depends on; damage to any other chunk (text, time,
// unknown chunks) loses nothing of it.
constexpr std::string_view kPngPictureChunks[] = {"IHDR", "PLTE", "IDAT", "tRNS",
                                                  "gAMA", "cHRM", "sRGB", "iCCP"};
constexpr std::string_view kPngWarning = "libpng warning: ";

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return lower;
}

// The chunk a libpng warning names ("libpng warning: tEXt: CRC error"), or nothing.
std::string_view pngChunkOf(std::string_view text) {
  if (!text.starts_with(kPngWarning)) return {};
  const std::string_view rest = text.substr(kPngWarning.size());
  if (rest.size() < 5 || rest[4] != ':') return {};
  return rest.substr(0, 4);
}

thread_local ReaderMessageCheck* current = nullptr;

// The hooks' state: the handlers that were there before, and for Qt's image categories
// whether the logging rules want their warnings and notes shown.
// The previous handlers are known only once the installing call returns, and ours may be
// called before that (by other threads, and by Qt for every category while installing the
// filter): until then a message is heard but not passed on, and a category keeps the state
// the rules gave it.
struct Hooks {
  std::atomic<QtMessageHandler> previousQt = nullptr;
  std::atomic<QLoggingCategory::CategoryFilter> previousFilter = nullptr;
  std::atomic<TIFFErrorHandler> previousTiffWarning = nullptr;
  std::atomic<TIFFErrorHandler> previousTiffError = nullptr;
  std::mutex mutex;
  struct Shown {
    bool warnings = true;
    bool notes = true;
  };
  std::map<std::string, Shown, std::less<>> shown;
};

Hooks& hooks() {
  static Hooks* instance = new Hooks;  // outlives every static destructor that may still log
  return *instance;
}

bool isImageCategory(std::string_view name) {
  return name.starts_with("qt.gui.imageio") || name.starts_with("qt.imageformats");
}

// Keeps the warnings and notes of Qt's image categories switched on whatever the logging
// rules say, so that damage is always heard; what the rules wanted decides what is shown.
void keepImageMessagesOn(QLoggingCategory* category) {
  Hooks& h = hooks();
  if (const QLoggingCategory::CategoryFilter previous = h.previousFilter) previous(category);
  const std::string_view name = category->categoryName();
  if (!isImageCategory(name)) return;
  {
    const std::lock_guard lock(h.mutex);
    h.shown[std::string(name)] = {category->isWarningEnabled(), category->isInfoEnabled()};
  }
  category->setEnabled(QtWarningMsg, true);
  category->setEnabled(QtInfoMsg, true);
}

bool rulesShow(QtMsgType type, const char* categoryName) {
  if (categoryName == nullptr || !isImageCategory(categoryName)) return true;
  if (type != QtWarningMsg && type != QtInfoMsg) return true;
  Hooks& h = hooks();
  const std::lock_guard lock(h.mutex);
  const auto found = h.shown.find(std::string_view(categoryName));
  if (found == h.shown.end()) return true;
  return type == QtWarningMsg ? found->second.warnings : found->second.notes;
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (current != nullptr) current->hear(MessageOrigin::qtLog, text.toStdString());
  const QtMessageHandler previous = hooks().previousQt;
  if (previous != nullptr && rulesShow(type, context.category)) previous(type, context, text);
}

void onTiffMessage(MessageOrigin origin, TIFFErrorHandler previous, const char* module,
                   const char* format, va_list args) {
  if (current != nullptr) {
    char text[1024];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    current->hear(origin, text);
  }
  if (previous != nullptr) previous(module, format, args);
}

void onTiffWarning(const char* module, const char* format, va_list args) {
  onTiffMessage(MessageOrigin::tiffWarning, hooks().previousTiffWarning, module, format, args);
}

void onTiffError(const char* module, const char* format, va_list args) {
  onTiffMessage(MessageOrigin::tiffError, hooks().previousTiffError, module, format, args);
}

void installHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    Hooks& h = hooks();
    h.previousQt = qInstallMessageHandler(onQtMessage);
    h.previousFilter = QLoggingCategory::installFilter(keepImageMessagesOn);
    h.previousTiffWarning = TIFFSetWarningHandler(onTiffWarning);
    h.previousTiffError = TIFFSetErrorHandler(onTiffError);
  });
}

}  // namespace

bool meansLostData(MessageOrigin origin, std::string_view text) {
  // libtiff's errors stop what it was reading (a strip, a tag, the directory), but for tags it
  // does not know, which it skips whole.
  if (origin == MessageOrigin::tiffError) return text.find(kUnknownTiffTag) == text.npos;
  const std::string_view chunk = pngChunkOf(text);
  if (!chunk.empty() && std::find(std::begin(kPngPictureChunks), std::end(kPngPictureChunks),
                                  chunk) == std::end(kPngPictureChunks)) {
    return false;
  }
  const std::string lower = lowerCase(text);
  if (lower.find(kJunkBeforeEnd) != std::string::npos) return false;
  return std::any_of(std::begin(kLostDataPhrases), std::end(kLostDataPhrases),
                     [&](std::string_view phrase) { return lower.find(phrase) != lower.npos; });
}

ReaderMessageCheck::ReaderMessageCheck() : outer_(current) {
  installHooks();
  current = this;
}

ReaderMessageCheck::~ReaderMessageCheck() { current = outer_; }

void ReaderMessageCheck::hear(MessageOrigin origin, std::string_view text) {
  if (meansLostData(origin, text)) lostData_ = true;
  if (outer_ != nullptr) outer_->hear(origin, text);
}

}  // namespace lumatel::imageio
