// What the window's tests share: a settings file of each test's own, the kit installed with
// the application's help, a model without its stores and, on demand, the main window.
#pragma once

#include <gtest/gtest.h>

#include <QMenuBar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/QaroHelp.h"
#include "app/kit/QaroKit.h"
#include "app/model/LumatelModel.h"
#include "app/model/tests/ModelTestSupport.h"
#include "app/window/LumatelHelp.h"
#include "app/window/MainView.h"
#include "app/window/MainWindow.h"
#include "testsupport/RenderWidget.h"

namespace lumatel::windowtest {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { QaroKit::install(std::nullopt, LumatelHelp::topics()); }
  void TearDown() override {
    window.reset();
    lumatel::testing::settle();
  }

  // The main window shown with its content at `content` (the window's minimum permitting).
  MainWindow& open(QSize content = {1500, 940}) {
    window = std::make_unique<MainWindow>(model);
    window->show();
    resizeContent(content);
    return *window;
  }
  void resizeContent(QSize content) {
    window->resize(content + QSize(0, window->menuBar()->height()));
    lumatel::testing::settle();
  }
  MainView& view() { return *window->mainView(); }

  // A picture appended to the open ones and made current; `dirty`: with unsaved changes.
  DocSessionPtr openPicture(const std::string& name, bool dirty = false, int width = 64,
                            int height = 64) {
    auto document = std::make_shared<LumatelDocument>(width, height, 72, OmbrelColor::white);
    auto session =
        std::make_shared<DocSession>(document, name, std::nullopt, Uuid::random(), dirty);
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    model.setCurrentID(session->id());
    return session;
  }

  FreshSettings settings;
  LumatelModel model{false};
  std::unique_ptr<MainWindow> window;
};

// The help openings asked for while it lives, in order (the window itself is not opened).
struct HelpOpenings {
  HelpOpenings() : saved(QaroHelp::opener) {
    QaroHelp::opener = [this](const std::optional<QString>& topic) { topics.push_back(topic); };
  }
  ~HelpOpenings() { QaroHelp::opener = saved; }
  HelpOpenings(const HelpOpenings&) = delete;
  HelpOpenings& operator=(const HelpOpenings&) = delete;

  std::function<void(const std::optional<QString>&)> saved;
  std::vector<std::optional<QString>> topics;
};

// `widget`'s frame in `ancestor`'s coordinates.
inline QRect frameIn(const QWidget* widget, const QWidget* ancestor) {
  return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace lumatel::windowtest
