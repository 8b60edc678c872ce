#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>

#include "app/kit/ChromeButton.h"
#include "app/kit/Look.h"
#include "app/model/Tool.h"
#include "app/panels/Checker.h"
#include "app/panels/RowParts.h"
#include "app/panels/tests/PanelTestSupport.h"

namespace lumatel {
namespace {

using paneltest::PanelFixture;

// A press on one part of a row, or one item of its context menu.
struct RowAction {
  const char* layer;
  const char* control;  // eye, lock, chevron, row, thumb, mask, or a menu item's text
  bool editMaskBefore;
  const char* step;    // the new step, "" for none
  const char* active;  // the active layer afterwards
  bool editMaskAfter;
};

void run(PanelFixture& f, const RowAction& a) {
  LayerRowView& row = *f.row(a.layer);
  const std::string control = a.control;
  if (control == "eye") return paneltest::click(*row.eye());
  if (control == "lock") return paneltest::click(*row.lock());
  if (control == "chevron") return paneltest::click(*row.chevron());
  if (control == "thumb") return paneltest::click(*row.layerThumb());
  if (control == "mask") return paneltest::click(*row.maskThumb());
  // The texts let the press through to the row itself.
  if (control == "row") return paneltest::click(*row.texts());
  const std::unique_ptr<QMenu> menu = row.makeContextMenu();
  QAction* action = paneltest::item(*menu, QString::fromStdString(control));
  ASSERT_NE(action, nullptr) << control;
  action->trigger();
}

TEST(LayerRowTest, EveryControlCallsItsOperation) {
  const RowAction actions[] = {
      {"Photo", "eye", false, "Show / Hide", "Locked", false},
      {"Photo", "lock", true, "Lock", "Locked", true},
      {"Group", "chevron", false, "", "Locked", false},
      {"Photo", "row", true, "", "Photo", false},    // no mask: mask editing ends
      {"Title", "row", true, "", "Title", true},     // a mask: mask editing stays
      {"Title", "thumb", true, "", "Title", false},  // the layer's picture: paint on pixels
      {"Title", "mask", false, "", "Title", true},   // the mask's picture: paint on the mask
      {"Photo", "Rename\u2026", false, "", "Locked", false},
      {"Photo", "Duplicate", false, "Duplicate Layer", "Photo copy", false},
      {"Title", "Clip to Layer Below", false, "Clipping Mask", "Locked", false},
      {"Photo", "Select Layer Shape", false, "Select Layer Shape", "Photo", false},
      {"Title", "Rasterize", false, "Rasterize Layer", "Title", false},
      {"Group", "Ungroup", false, "Ungroup", "Leaf B", false},
      {"Photo", "Delete", false, "Delete Layer", "Locked", false},
  };
  for (const RowAction& a : actions) {
    SCOPED_TRACE(std::string(a.layer) + " " + a.control);
    PanelFixture f;
    f.show();
    f.model.setEditMask(a.editMaskBefore);
    f.sync();
    const std::size_t before = f.steps();
    run(f, a);
    testing::settle();
    if (*a.step == 0) {
      EXPECT_EQ(f.steps(), before);
    } else {
      EXPECT_EQ(f.steps(), before + 1);
      EXPECT_EQ(f.lastStep(), a.step);
    }
    EXPECT_EQ(f.activeName(), a.active);
    EXPECT_EQ(f.model.editMask(), a.editMaskAfter);
  }
}

TEST(LayerRowTest, SwitchesChangeTheirLayerOnly) {
  PanelFixture f;
  f.sync();
  paneltest::click(*f.row("Photo")->eye());
  paneltest::click(*f.row("Leaf A")->lock());
  const std::unique_ptr<QMenu> menu = f.row("Title")->makeContextMenu();
  paneltest::item(*menu, "Clip to Layer Below")->trigger();
  EXPECT_EQ(f.tree(),
            "Photo{hidden} Title{text,mask,clip} Levels{adjustment} "
            "Group{group}(Leaf A{mask,locked} Leaf B) Locked{locked}");
  f.sync();
  EXPECT_EQ(f.row("Photo")->eye()->symbol(), "eye.slash");
  EXPECT_EQ(f.row("Photo")->eye()->color(), (Look::current().dim * 0.6).color());
  EXPECT_EQ(f.row("Leaf A")->lock()->symbol(), "lock.fill");
  EXPECT_EQ(f.row("Photo")->lock()->symbol(), "lock.open");
  EXPECT_TRUE(f.row("Title")->clipMark()->isVisibleTo(f.row("Title")));
  EXPECT_EQ(paneltest::itemTexts(*f.row("Title")->makeContextMenu())[2], "Release Clipping Mask");
}

TEST(LayerRowTest, ChevronLeavesTheHistoryAlone) {
  PanelFixture f;
  f.model.toggleVisible(f.ids.at("Photo"));
  f.model.undo();
  f.sync();
  f.document->takeDirtyTiles();
  const std::size_t steps = f.steps();
  const std::int64_t changes = f.document->changeCount();
  const auto undo = f.document->undoName(), redo = f.document->redoName();
  const std::int64_t tick = f.model.tick();
  paneltest::click(*f.row("Group")->chevron());
  EXPECT_FALSE(f.layer("Group").isExpanded);
  EXPECT_EQ(f.model.tick(), tick + 1);
  f.sync();
  EXPECT_EQ(f.row("Leaf A"), nullptr);
  EXPECT_EQ(f.row("Group")->chevron()->symbol(), "chevron.right");
  paneltest::click(*f.row("Group")->chevron());
  f.sync();
  EXPECT_NE(f.row("Leaf A"), nullptr);
  EXPECT_EQ(f.steps(), steps);
  EXPECT_EQ(f.document->changeCount(), changes);
  EXPECT_EQ(f.document->undoName(), undo);
  EXPECT_EQ(f.document->redoName(), redo);
  EXPECT_TRUE(f.document->dirtyTiles().empty());
}

TEST(LayerRowTest, ContextMenusByKind) {
  PanelFixture f;
  f.sync();
  using Items = std::vector<std::string>;
  EXPECT_EQ(paneltest::itemTexts(*f.row("Photo")->makeContextMenu()),
            (Items{"Rename\u2026", "Duplicate", "Clip to Layer Below", "Select Layer Shape", "---",
                   "Delete"}));
  EXPECT_EQ(paneltest::itemTexts(*f.row("Levels")->makeContextMenu()).size(), 6u);
  EXPECT_EQ(paneltest::itemTexts(*f.row("Title")->makeContextMenu())[4], "Rasterize");
  EXPECT_EQ(paneltest::itemTexts(*f.row("Group")->makeContextMenu()),
            (Items{"Rename\u2026", "Duplicate", "Clip to Layer Below", "Select Layer Shape",
                   "Rasterize", "Ungroup", "---", "Delete"}));
}

TEST(LayerRowTest, RenameCommitsExactlyWhatWasTyped) {
  PanelFixture f;
  f.show();
  f.sync();
  LayerRowView* row = f.row("Photo");
  paneltest::doubleClick(*row, row->texts()->geometry().center());
  RenamePopup* popup = row->renamePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->field()->text(), "Photo");
  EXPECT_EQ(popup->field()->placeholderText(), "Layer name");
  EXPECT_EQ(f.activeName(), "Photo");  // the first press of the double click selected it

  // Return without a change is still a step.
  std::size_t before = f.steps();
  Q_EMIT popup->field()->returnPressed();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(f.steps(), before + 1);
  EXPECT_EQ(f.lastStep(), "Rename Layer");

  // A click outside closes it without a change.
  f.sync();
  row->openRename();
  popup->field()->setText("Lost");
  before = f.steps();
  QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-20, -20),
                      popup->mapToGlobal(QPoint(-20, -20)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(popup, &outside);
  testing::settle();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(f.steps(), before);
  EXPECT_EQ(f.layer("Photo").name, "Photo");
  // So does Escape in the field.
  row->openRename();
  popup->field()->setText("Lost");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(popup->field(), &escape);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(f.steps(), before);
  EXPECT_EQ(f.layer("Photo").name, "Photo");

  // The text as typed, blanks kept, and the empty name too.
  for (const char* name : {"  Sky  ", ""}) {
    row->openRename();
    popup->field()->setText(QString::fromUtf8(name));
    paneltest::click(*popup->button());
    EXPECT_EQ(f.layer("Photo").name, name);
    EXPECT_EQ(f.lastStep(), "Rename Layer");
    f.sync();
  }
}

TEST(LayerRowTest, LongAndMultiLineNamesStayOnOneLine) {
  PanelFixture f;
  f.show();
  f.sync();
  const int height = f.row("Photo")->height();
  const std::string name = "First line\nsecond line\r\n" + std::string(400, 'x');
  f.model.rename(f.ids.at("Photo"), name);
  f.sync();
  LayerRowView* row = f.row("Photo");
  EXPECT_EQ(row->height(), height);
  EXPECT_EQ(row->texts()->name().toStdString(), name);
  const QString shown = row->texts()->shownName();
  EXPECT_FALSE(shown.contains(QChar(u'\n')));
  EXPECT_TRUE(shown.startsWith("First line second line"));
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_LE(row->width(), f.panel->list()->viewport()->width());
}

// The renderer behind the rows, counting its calls.
struct CountingSource {
  int layers = 0;
  int masks = 0;
  ScopedThumbnailSource scope{
      ThumbnailSource{[this](const LumatelLayer& layer, const LumatelDocument& document, int side) {
                        ++layers;
                        return LumatelRenderer::thumbnail(layer, document, side);
                      },
                      [this](const LumatelLayer& layer, const LumatelDocument& document, int side) {
                        ++masks;
                        return LumatelRenderer::maskThumbnail(layer, document, side);
                      }}};
};

TEST(LayerRowTest, PicturesAreRemadeOnlyWhenTheContentChanges) {
  CountingSource count;
  PanelFixture f("Photo");
  f.show();
  f.sync();
  // Every listed row is in view: one picture per pixel or text layer, one per mask; none for
  // the adjustment and the group.
  EXPECT_EQ(count.layers, 5);  // Photo, Title, Leaf A, Leaf B, Locked
  EXPECT_EQ(count.masks, 2);   // Title, Leaf A

  f.model.setLayer(f.ids.at("Photo"), "Opacity", [](LumatelLayer& layer) { layer.opacity = 0.5; });
  f.sync();
  EXPECT_EQ(count.layers, 5);

  f.model.act("Brush Stroke", [&](LumatelDocument& document) {
    document.paintStroke({{10, 10}, {60, 40}}, LumatelModel::defaultBrush(Tool::brush),
                         OmbrelColor::black, f.ids.at("Photo"), false);
    return true;
  });
  f.sync();
  EXPECT_EQ(count.layers, 6);
  EXPECT_EQ(count.masks, 2);

  f.model.undo();
  f.sync();
  EXPECT_EQ(count.layers, 7);
  EXPECT_EQ(count.masks, 2);
}

TEST(LayerRowTest, RowsOutOfViewMakeNoPictures) {
  CountingSource count;
  PanelFixture f("Photo");
  for (int i = 0; i < 40; ++i) f.model.addLayer();
  f.show();
  f.sync();
  const int shown = count.layers;
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 20);
  // Scrolled to the end, the rows that come into view make theirs.
  f.panel->list()->verticalScrollBar()->setValue(f.panel->list()->verticalScrollBar()->maximum());
  testing::settle();
  EXPECT_GT(count.layers, shown);
}

TEST(LayerRowTest, CheckerCells) {
  QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::red);
  QPainter painter(&image);
  paintChecker(painter, QRectF(0, 0, 30, 30), 1);
  painter.end();
  const QRgb light = QColor::fromRgbF(0.85f, 0.85f, 0.85f).rgb();
  const QRgb dark = QColor::fromRgbF(0.68f, 0.68f, 0.68f).rgb();
  // Row 0 starts dark, row 1 starts light; six cells by six.
  EXPECT_EQ(image.pixel(2, 2), dark);
  EXPECT_EQ(image.pixel(7, 2), light);
  EXPECT_EQ(image.pixel(2, 7), light);
  EXPECT_EQ(image.pixel(7, 7), dark);
  EXPECT_EQ(image.pixel(27, 2), light);
  EXPECT_EQ(image.pixel(27, 27), dark);
  // At twice the scale the cells are twice as large.
  QImage twice(20, 20, QImage::Format_ARGB32_Premultiplied);
  QPainter big(&twice);
  paintChecker(big, QRectF(0, 0, 20, 20), 2);
  big.end();
  EXPECT_EQ(twice.pixel(8, 1), dark);
  EXPECT_EQ(twice.pixel(11, 1), light);
}

// The picture of one row as the list shows it.
QImage grabRow(LayerRowView& row) {
  return row.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pixel on the inner side of a thumbnail's left border, halfway down.
QRgb borderPixel(const QImage& row, const QWidget& thumb) {
  const QRect g = thumb.geometry();
  return row.pixel(g.left() + 1, g.center().y());
}

TEST(LayerRowTest, BordersShowWhereTheBrushesPaint) {
  PanelFixture f("Title");
  f.show();
  f.sync();
  LayerRowView& row = *f.row("Title");
  const QRgb white = qRgb(255, 255, 255);
  QImage image = grabRow(row);
  EXPECT_EQ(borderPixel(image, *row.layerThumb()), white);
  EXPECT_NE(borderPixel(image, *row.maskThumb()), white);

  f.model.setEditMask(true);
  f.sync();
  image = grabRow(row);
  EXPECT_NE(borderPixel(image, *row.layerThumb()), white);
  EXPECT_EQ(borderPixel(image, *row.maskThumb()), white);

  // Rows that are not selected have no white border at all.
  image = grabRow(*f.row("Leaf A"));
  EXPECT_NE(borderPixel(image, *f.row("Leaf A")->maskThumb()), white);
  EXPECT_NE(borderPixel(image, *f.row("Leaf A")->layerThumb()), white);
}

TEST(LayerRowTest, ADisabledMaskShowsAtFortyPerCent) {
  PanelFixture f("Photo");
  f.show();
  f.sync();
  LayerRowView& row = *f.row("Title");
  // The right half of the mask reveals: white, over the window's background (grabbed with the
  // row, which paints none of its own while not selected).
  const QRect g = row.maskThumb()->geometry();
  const QPoint revealed(g.left() + g.width() * 3 / 4, g.center().y());
  EXPECT_EQ(grabRow(row).pixel(revealed), qRgb(255, 255, 255));
  f.model.setLayer(f.ids.at("Title"), "Mask On / Off", false,
                   [](LumatelLayer& layer) { layer.maskEnabled = false; });
  f.sync();
  const QImage image = grabRow(row);
  const QRgb behind = image.pixel(0, 0), faded = image.pixel(revealed);
  EXPECT_NEAR(qRed(faded), 0.4 * 255 + 0.6 * qRed(behind), 2);
  EXPECT_NEAR(qBlue(faded), 0.4 * 255 + 0.6 * qBlue(behind), 2);
  // The border fades with it.
  const QRgb border = image.pixel(g.left(), g.center().y());
  EXPECT_NE(border, faded);
}

TEST(LayerRowTest, IndentationIsTwelvePointsALevel) {
  PanelFixture f;
  // Leaf A three levels deep: the group inside two more groups.
  f.model.select(f.ids.at("Group"));
  f.model.addGroup();
  f.model.addGroup();
  f.show();
  f.sync();
  LayerRowView* deep = f.row("Leaf A");
  LayerRowView* top = f.row("Photo");
  ASSERT_EQ(deep->depth(), 3);
  EXPECT_FALSE(top->indent()->isVisibleTo(top));
  EXPECT_EQ(deep->indent()->width(), 36);
  // The indentation and one more gap of the row's spacing stand between the eye and the rest.
  EXPECT_EQ(deep->layerThumb()->x() - top->layerThumb()->x(), 36 + 5);
  // The adjustment and group rows paint their symbol on the panel colour, no checkerboard.
  const QImage levels = grabRow(*f.row("Levels"));
  const QPoint corner = f.row("Levels")->layerThumb()->geometry().topLeft() + QPoint(4, 4);
  EXPECT_EQ(levels.pixel(corner), Look::current().panel.color().rgb());
}

}  // namespace
}  // namespace lumatel
