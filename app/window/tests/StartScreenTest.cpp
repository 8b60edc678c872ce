/*
 * Exercises the screen shown while no picture is open: its texts and button row, what its buttons
 * request, file drags passing through it, and its return and recolouring after the last picture
 * closes. Clicks and drags are synthetic events, and results are read from the model, from
 * scripted panels, from a help recorder or from rendered pixels. The screen comes and goes with
 * the sessions, so tests ask for it again after each change instead of keeping a pointer.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/canvas/CanvasHost.h"
#include "app/kit/ChromeButton.h"
#include "app/kit/PaintedText.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/model/tests/ScriptedPanels.h"
#include "app/window/CanvasStack.h"
#include "app/window/EmptyState.h"
#include "app/window/FileCommands.h"
#include "app/window/ProductTitle.h"
#include "app/window/tests/WindowTestSupport.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using lumatel::testing::settle;
using windowtest::HelpOpenings;
using windowtest::WindowTest;

class StartScreenTest : public WindowTest {
 protected:
  // Null while a picture is open, as the closing test checks.
  EmptyState* screen() { return view().canvasStack()->emptyState(); }
  void click(QAbstractButton* button) {
    clickAt(*button, button->rect().center());
    settle();
  }
};

// Sees the drag and drop events that reach a widget.
struct DropWitness : QObject {
  std::vector<QEvent::Type> seen;
  // Returning false lets the event go on to the watched widget, so the witness doesn't alter who
  // accepts the drag. Other events, drag moves included, are not recorded.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop) {
      seen.push_back(event->type());
    }
    return false;
  }
};

TEST_F(StartScreenTest, ShowsTheProductItsThreeButtonsAndTheDropHint) {
  open();
  ASSERT_NE(screen(), nullptr);
  std::vector<QString> texts;
  for (const PaintedText* text : screen()->findChildren<PaintedText*>()) {
    texts.push_back(text->shownText());
  }
  // Compared as a whole list, so an extra, missing or reordered painted text fails too.
  EXPECT_EQ(texts, (std::vector<QString>{
                       "Layered photo editing, compositing and retouching",
                       "Drop a photo here to open it. Opens JPEG, PNG, TIFF, HEIC, Photoshop PSD "
                       "and Qaro documents.",
                   }));
  const ProductTitle* title = screen()->findChild<ProductTitle*>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->titleFont().pixelSize(), 28);
  EXPECT_EQ(screen()->newPictureButton()->text(), "New Picture\u2026");
  EXPECT_EQ(screen()->openButton()->text(), "Open\u2026");
  EXPECT_EQ(screen()->helpButton()->text(), "Help");
  // Left to right, in one row.
  const int row = screen()->newPictureButton()->geometry().center().y();
  EXPECT_EQ(screen()->openButton()->geometry().center().y(), row);
  // Strict comparison of right edge against next left edge rules out overlap as well as wrong
  // order.
  EXPECT_LT(screen()->newPictureButton()->geometry().right(),
            screen()->openButton()->geometry().left());
  EXPECT_LT(screen()->openButton()->geometry().right(), screen()->helpButton()->geometry().left());
}

TEST_F(StartScreenTest, EachButtonAsksForItsOwnBeginning) {
  // The test keeps its own share of the panels so that it can read the recorded requests after the
  // model has used them.
  auto panels = std::make_shared<ScriptedPanels>();
  model.setPanels(panels);
  // Has to exist before the Help click, whose topic it records.
  HelpOpenings help;
  open();

  click(screen()->newPictureButton());
  ASSERT_TRUE(model.sheet().has_value());
  // Compares ids, which is enough to tell which kind of sheet was asked for.
  EXPECT_EQ(model.sheet()->id(), Sheet::of(Sheet::Kind::newDocument).id());
  model.setSheet(std::nullopt);  // cancelled: the start screen stays
  settle();
  ASSERT_NE(screen(), nullptr);

  click(screen()->openButton());
  ASSERT_EQ(panels->openRequests.size(), 1u);
  EXPECT_TRUE(panels->openRequests[0].multipleFiles);
  EXPECT_EQ(panels->openRequests[0].types, FileCommands::openTypes());
  EXPECT_TRUE(model.sessions().empty()) << "a cancelled open panel opens nothing";
  EXPECT_FALSE(model.sheet().has_value());

  click(screen()->helpButton());
  // Exactly one entry also shows that the two earlier clicks opened no help.
  EXPECT_EQ(help.topics, (std::vector<std::optional<QString>>{QStringLiteral("start")}));
}

TEST_F(StartScreenTest, AFileDroppedOnTheStartScreenReachesTheCanvas) {
  open();
  CanvasHost* host = view().canvasStack()->canvasHost();
  ASSERT_TRUE(host->isAncestorOf(screen())) << "a drag goes from the widget under it to parents";
  DropWitness witness;
  // The filter sits on the host while the events below are sent to the hint, so whatever it sees
  // has travelled up through the parents.
  host->installEventFilter(&witness);

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/beach.jpg")});
  // Over the drop hint, a child of the start screen's.
  QWidget* under = screen()->findChildren<PaintedText*>().back();
  // Event positions are in the receiving widget's own coordinates, hence its rect and not the
  // screen's.
  const QPointF at = QRectF(under->rect()).center();
  // The enter must precede the drop, because Qt hands a drop to the widget that accepted the drag
  // enter. The mime data is not owned by either event and has to outlive both.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(under, &enter);
  EXPECT_TRUE(enter.isAccepted()) << "the canvas takes a file drag";
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(under, &drop);
  EXPECT_EQ(witness.seen, (std::vector<QEvent::Type>{QEvent::DragEnter, QEvent::Drop}));
}

TEST_F(StartScreenTest, ClosingTheLastPictureBringsItBackAndTheThemeRecoloursIt) {
  open();
  // Taken before the picture opens, since the screen is gone while one is open.
  const QImage cobalt = lumatel::testing::renderWidget(*screen(), screen()->size());
  const DocSessionPtr beach = openPicture("Beach");
  settle();
  EXPECT_EQ(screen(), nullptr);
  FileCommands::close(model, beach->id());
  settle();
  ASSERT_NE(screen(), nullptr);
  EXPECT_TRUE(screen()->isVisible());

  QaroThemes::setCurrentID("rose-gold");
  settle();
  const QImage rose = lumatel::testing::renderWidget(*screen(), screen()->size());
  // The same pixel is read from both images, which makes sense only if they have equal size.
  ASSERT_EQ(rose.size(), cobalt.size());
  // The title's letters and the tagline take the new look's colours.
  const ProductTitle* title = screen()->findChild<ProductTitle*>();
  // A point 3 pixels in and 3 up from the bottom left of the letters' bounding box, so that it
  // lands on the lettering and not beside it. It is mapped from the title to the screen because
  // the images show the whole screen.
  const QPoint foot = title->mapTo(
      screen(), title->letters().boundingRect().bottomLeft().toPoint() + QPoint(3, -3));
  // A difference of 4 or less would count as unchanged, which keeps small rendering noise from
  // passing as a new colour.
  EXPECT_GT(kittest::channelDistance(cobalt.pixel(foot), rose.pixel(foot)), 4);
}

}  // namespace
}  // namespace lumatel
