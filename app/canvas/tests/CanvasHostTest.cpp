// The host keeps its canvas on the model's current picture, re-showing it only when the
// current session changes, and shows the start screen while nothing is open.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/canvas/CanvasHost.h"
#include "app/canvas/tests/CanvasTestSupport.h"
#include "testsupport/RenderWidget.h"

namespace lumatel {
namespace {

struct HostFixture {
  FreshSettings settings;
  LumatelModel model{false};
  CountingRenderer renderer;

  DocSessionPtr add(int width = 300, int height = 200) {
    DocSessionPtr session = pictureSession(width, height, OmbrelColor::white);
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    return session;
  }
  std::unique_ptr<CanvasHost> host() {
    auto made = std::make_unique<CanvasHost>(model);
    made->canvas()->setTileRenderer(renderer.renderer());
    made->resize(800, 600);
    return made;
  }
};

TEST(CanvasHostTest, TheNewCanvasIsTheModelsAndShowsTheCurrentPicture) {
  HostFixture f;
  DocSessionPtr session = f.add();
  f.model.setCurrentID(session->id());
  const auto host = f.host();
  ASSERT_TRUE(host->canvas());
  EXPECT_EQ(host->canvas()->session(), session);
  EXPECT_EQ(host->canvas()->model(), &f.model);
  EXPECT_EQ(f.model.canvas(), host->canvas()->view());
}

TEST(CanvasHostTest, TheCanvasIsShownAgainOnlyForANewSession) {
  HostFixture f;
  const auto host = f.host();
  DocSessionPtr first = f.add(), second = f.add(600, 300);

  // The model shows the new picture once; the host, seeing the same id, leaves it.
  f.model.setCurrentID(first->id());
  EXPECT_EQ(f.renderer.take().size(), 1u);
  f.model.incrementTick();
  f.model.setStatus("Anything");
  EXPECT_TRUE(f.renderer.take().empty());

  // Without the model's own call, the host alone follows a change of the current session.
  f.model.setCanvas(nullptr);
  f.model.setCurrentID(second->id());
  EXPECT_EQ(host->canvas()->session(), second);
  EXPECT_EQ(f.renderer.take(), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5}}));

  // Closing the last picture clears the canvas.
  f.model.setSessions({});
  f.model.setCurrentID(std::nullopt);
  EXPECT_EQ(host->canvas()->session(), nullptr);
  EXPECT_TRUE(host->canvas()->tileLayers().empty());
}

TEST(CanvasHostTest, TheStartScreenShowsCentredWhileNoPictureIsOpen) {
  HostFixture f;
  const auto host = f.host();
  auto* screen = new QLabel("Start");
  screen->setFixedSize(200, 100);
  host->setStartScreen(screen);
  host->show();
  testing::settle();
  EXPECT_EQ(screen->parentWidget(), host.get());
  EXPECT_TRUE(screen->isVisible());
  EXPECT_EQ(screen->geometry(), QRect(300, 250, 200, 100));

  DocSessionPtr session = f.add();
  f.model.setCurrentID(session->id());
  EXPECT_FALSE(screen->isVisible());
  f.model.setSessions({});
  f.model.setCurrentID(std::nullopt);
  EXPECT_TRUE(screen->isVisible());

  // A new start screen replaces the old one.
  QPointer<QLabel> old(screen);
  host->setStartScreen(new QLabel("Again"));
  EXPECT_TRUE(old.isNull());
}

TEST(CanvasHostTest, ARebuiltHostBringsTheViewBackAsItWas) {
  HostFixture f;
  DocSessionPtr session = f.add(1000, 800);
  f.model.setCurrentID(session->id());
  auto host = f.host();
  host->show();
  testing::settle();
  host->canvas()->setZoom(3, PointF{100, 100});
  const double zoom = session->zoom;
  const PointF pan = session->pan;
  const PointF shown = host->canvas()->viewPoint({10, 20});

  // A theme or zoom change builds the content again: the new host comes first, the old one
  // goes later.
  auto rebuilt = f.host();
  rebuilt->show();
  testing::settle();
  host.reset();
  EXPECT_EQ(f.model.canvas(), rebuilt->canvas()->view());
  EXPECT_EQ(session->zoom, zoom);
  EXPECT_EQ(session->pan, pan);
  EXPECT_EQ(rebuilt->canvas()->viewPoint({10, 20}), shown);
}

}  // namespace
}  // namespace lumatel
