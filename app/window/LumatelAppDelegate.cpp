/*
 * Turns command-line arguments and dropped URLs into local paths and hands launch, quit and open
 * requests to the shared model. launchFiles() and localFiles() only gather paths, without checking
 * that the files exist; openFiles() then opens them later from the event loop. A missing model is
 * no error here: starting and opening do nothing, and quitting is allowed.
 */
#include "app/window/LumatelAppDelegate.h"

#include <QTimer>
#include <optional>

#include "app/model/LumatelModel.h"

namespace lumatel::LumatelAppDelegate {
namespace {

// A file: URL on this computer; one that names another host is no local file.
std::optional<std::filesystem::path> localPath(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  if (!url.host().isEmpty() && url.host() != QStringLiteral("localhost")) return std::nullopt;
  const QString file = url.toLocalFile();
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace

void launchFinished() {
  if (LumatelModel* model = LumatelModel::shared()) model->startAutosave();
}

bool shouldQuit() {
  LumatelModel* model = LumatelModel::shared();
  if (model == nullptr) return true;
  return model->shouldQuit();
}

std::vector<std::filesystem::path> launchFiles(const QStringList& arguments,
                                               const std::filesystem::path& startFolder) {
  qsizetype end = arguments.size();
  // With "lumatel -- a.png --snapshots" the end drops from 4 to 3 and only a.png is taken,
  // although "--" would otherwise make the last word a file name.
  if (end > 1 && arguments.back() == QStringLiteral("--snapshots")) --end;
  std::vector<std::filesystem::path> files;
  bool onlyFiles = false;
  for (qsizetype i = 1; i < end; ++i) {
    const QString& argument = arguments[i];
    // Only the first "--" is a switch; a second one is taken as a file name.
    if (!onlyFiles && argument == QStringLiteral("--")) {
      onlyFiles = true;
      continue;
    }
    if (!onlyFiles && argument.startsWith(u'-')) continue;
    if (argument.isEmpty()) continue;
    std::filesystem::path file;
    if (argument.startsWith(QStringLiteral("file:"))) {
      const std::optional<std::filesystem::path> local = localPath(QUrl(argument));
      if (!local) continue;
      file = *local;
    } else {
      file = std::filesystem::path(argument.toStdString());
    }
    files.push_back(file.is_absolute() ? file : startFolder / file);
  }
  return files;
}

std::vector<std::filesystem::path> localFiles(const QList<QUrl>& urls) {
  std::vector<std::filesystem::path> files;
  for (const QUrl& url : urls) {
    const std::optional<std::filesystem::path> local = localPath(url);
    if (!local) return {};
    files.push_back(*local);
  }
  return files;
}

void openFiles(std::vector<std::filesystem::path> files) {
  if (files.empty()) return;
  // The closure owns the list, since this call has returned by the time the timer fires.
  QTimer::singleShot(0, [files = std::move(files)] {
    for (const std::filesystem::path& file : files) {
      LumatelModel* model = LumatelModel::shared();
      if (model != nullptr) model->open(file);
    }
  });
}

}  // namespace lumatel::LumatelAppDelegate
