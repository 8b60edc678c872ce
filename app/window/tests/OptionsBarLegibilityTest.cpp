// Every text of the options bar reads whole, for every tool and each state that adds controls
// (a transform, a crop, a layer with a mask): at interface zoom 1.0 in the window at its default
// size, and at 1.3 in a window of a 1920 x 1200 screen (at the default size the zoom host lays
// the content out wider than the window and scrolls it).
#include <gtest/gtest.h>

#include <string>

#include "app/kit/CutText.h"
#include "app/kit/QaZoom.h"
#include "app/model/Tool.h"
#include "app/window/OptionsBar.h"
#include "app/window/WindowScene.h"
#include "app/window/tests/WindowTestSupport.h"

namespace lumatel {
namespace {

class OptionsBarLegibilityTest : public windowtest::WindowTest {};

enum class Extra { none, transform, crop, mask };

// The window's content on a 1920 x 1200 screen, below the desktop's panel and the title bar.
constexpr QSize kLargeScreenContent(1920, 1160);

TEST_F(OptionsBarLegibilityTest, EveryToolsSettingsReadWholeAtTheDefaultWindowSize) {
  const DocSessionPtr picture = openPicture("Picture");
  LumatelDocument& document = *picture->doc();
  const Uuid layer = document.layers().front().id;
  for (const double zoom : {1.0, 1.3}) {
    QaZoom::setValue(zoom);
    open(zoom == 1.0 ? WindowScene::kDefaultSize : kLargeScreenContent);
    for (const Extra extra : {Extra::none, Extra::transform, Extra::crop, Extra::mask}) {
      if (extra == Extra::mask) {
        document.update(layer, true, [](LumatelLayer& l) { l.mask = TileSet(l.pixels->grid()); });
      }
      for (std::size_t i = 0; i < caseCount<Tool>(); ++i) {
        const auto tool = static_cast<Tool>(i);
        SCOPED_TRACE(std::string(rawValue(tool)) + " " + std::to_string(int(extra)) + " at " +
                     std::to_string(zoom));
        model.setTool(tool);
        if (extra == Extra::transform) model.beginTransform(TransformMode::free);
        if (extra == Extra::crop) model.setCropRect(RectF{0, 0, 32, 32});
        lumatel::testing::settle();
        view().syncNow();
        lumatel::testing::settle();
        const QWidget* bar = window->findChild<OptionsBar*>("optionsBar");
        ASSERT_NE(bar, nullptr);
        const QStringList cut = cutTextsIn(*bar);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
        if (extra == Extra::transform) model.cancelTransform();
        if (extra == Extra::crop) model.setCropRect(std::nullopt);
      }
    }
    document.update(layer, true, [](LumatelLayer& l) { l.mask.reset(); });
    window.reset();
  }
}

}  // namespace
}  // namespace lumatel
