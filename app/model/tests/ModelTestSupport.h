// What the model's tests share: a settings file of each test's own, the keys the store
// announces, and a model with a canvas, panels and open pictures.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/AppFolders.h"
#include "app/model/LumatelModel.h"
#include "app/model/tests/RecordingCanvasView.h"
#include "app/model/tests/ScriptedPanels.h"
#include "engine/document/tests/DocumentTestSupport.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {

// Turns the event loop until the model's busy message has gone (for at most a minute), then a
// few more times, so work handed to a background thread has come back and been committed.
inline void turnTheEventLoop(const LumatelModel& model) {
  QElapsedTimer timer;
  timer.start();
  while (model.busy() && timer.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Points the process's settings store at a fresh file for the life of the object.
class FreshSettings {
 public:
  FreshSettings() { UserDefaults::useFile(folder_.filePath("Lumatel.conf")); }

 private:
  QTemporaryDir folder_;
};

// Points the user's data folder (and so the application folder and the Trash) somewhere of the
// test's own for the life of the object.
class DataHome {
 public:
  DataHome() {
    if (const char* now = std::getenv("XDG_DATA_HOME")) previous_ = now;
    setenv("XDG_DATA_HOME", folder_.path().toLocal8Bit().constData(), 1);
  }
  ~DataHome() {
    if (previous_) {
      setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    AppFolders::setBaseOverride(std::nullopt);
  }
  std::filesystem::path path() const { return std::filesystem::path(folder_.path().toStdString()); }
  std::filesystem::path trash() const { return path() / "Trash" / "files"; }

 private:
  QTemporaryDir folder_;
  std::optional<std::string> previous_;
};

// The keys the process's store announces from now on, in order.
struct WrittenKeys {
  WrittenKeys() {
    QObject::connect(&UserDefaults::standard(), &UserDefaults::changed,
                     [this](const QString& key) { keys.push_back(key.toStdString()); });
  }
  std::vector<std::string> keys;
};

// How often a model announced, in total and by field.
struct Announcements {
  explicit Announcements(LumatelModel& model) {
    count(model, &LumatelModel::changed, changed);
    count(model, &LumatelModel::statusChanged, status);
    count(model, &LumatelModel::currentChanged, current);
    count(model, &LumatelModel::currentToolChanged, tool);
    count(model, &LumatelModel::cursorInfoChanged, cursorInfo);
  }
  int changed = 0, status = 0, current = 0, tool = 0, cursorInfo = 0;

 private:
  static void count(LumatelModel& model, void (LumatelModel::*signal)(), int& counter) {
    QObject::connect(&model, signal, [&counter] { ++counter; });
  }
};

// A model built without its stores, a recording canvas and scripted panels attached, and a
// clock every document opened here reads.
struct ModelFixture {
  FreshSettings settings;
  FakeClock clock;
  LumatelModel model{false};
  std::shared_ptr<RecordingCanvasView> canvas = std::make_shared<RecordingCanvasView>();
  std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();

  ModelFixture() {
    model.setCanvas(canvas);
    model.setPanels(panels);
  }

  // A new picture of the size, appended to the sessions (not made current).
  DocSessionPtr addSession(const std::string& name, int width = 512, int height = 512) {
    auto document = std::make_shared<LumatelDocument>(width, height, 72, OmbrelColor::white);
    document->setClock(clock.clock());
    auto session = std::make_shared<DocSession>(document, name, std::nullopt);
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    return session;
  }
  // The same, and shown, with the canvas's calls so far forgotten.
  DocSessionPtr openSession(const std::string& name, int width = 512, int height = 512) {
    DocSessionPtr session = addSession(name, width, height);
    model.setCurrentID(session->id());
    canvas->take();
    return session;
  }
};

}  // namespace lumatel
