/*
 * Drives the header through clicks, a wheel event and changes to the model, and checks its tabs,
 * close marks, help button and title. The model owns the open pictures and the current id. The
 * header follows with one tab for each session, found by id, and a click on a tab or its close
 * mark goes back to the model. List changes reach the strip on a later turn, so labels() settles
 * before it reads. The last test draws the title by itself and looks at single pixels.
 */
#include <gtest/gtest.h>

#include <QScrollBar>

#include "app/kit/MiniRound.h"
#include "app/kit/ThemeDots.h"
#include "app/kit/ZoomControl.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/model/tests/ScriptedPanels.h"
#include "app/window/DocTab.h"
#include "app/window/HeaderBar.h"
#include "app/window/ProductTitle.h"
#include "app/window/tests/WindowTestSupport.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using lumatel::testing::settle;
using windowtest::frameIn;
using windowtest::HelpOpenings;
using windowtest::WindowTest;

class HeaderBarTest : public WindowTest {
 protected:
  HeaderBar& header() { return *qobject_cast<HeaderBar*>(view().header()); }

  // The labels of the tabs in strip order, the selected one in brackets.
  std::vector<std::string> labels() {
    // Because of this, a check of labels() also brings the header up to date for the checks after
    // it.
    settle();
    std::vector<std::string> shown;
    for (const DocTab* tab : header().tabs()) {
      const std::string text = tab->text().toStdString();
      // The brackets are added here, while the unsaved bullet is part of the tab's own text:
      // "[Portrait •]" is both current and unsaved.
      shown.push_back(tab->isSelected() ? "[" + text + "]" : text);
    }
    return shown;
  }
  // Clicks half a tab's height in from the left, a point that stays the same however wide the name
  // makes the tab. A failed ASSERT leaves only this helper, and the test goes on.
  void clickTab(const DocSessionPtr& session) {
    DocTab* tab = header().tab(session->id());
    ASSERT_NE(tab, nullptr);
    clickAt(*tab, QPoint(tab->height() / 2, tab->height() / 2));
  }
  // Settles after the click, unlike clickTab(), so callers can look at the list and the tabs at
  // once.
  void clickClose(const DocSessionPtr& session) {
    DocTab* tab = header().tab(session->id());
    ASSERT_NE(tab, nullptr);
    clickAt(*tab->closeButton(), tab->closeButton()->rect().center());
    settle();
  }
  // Ids and not names, since two open pictures may share a name.
  std::vector<Uuid> openIDs() const {
    std::vector<Uuid> ids;
    for (const DocSessionPtr& session : model.sessions()) ids.push_back(session->id());
    return ids;
  }
};

TEST_F(HeaderBarTest, TabsFollowTheOpenPicturesInOrderWithTheCurrentOneLit) {
  open();
  EXPECT_TRUE(labels().empty());
  // Without pictures the identity and the controls at the right end are all there.
  for (const char* name : {"productTitle"}) EXPECT_NE(header().findChild<QWidget*>(name), nullptr);
  EXPECT_NE(header().findChild<ThemeDots*>(), nullptr);
  EXPECT_NE(header().findChild<ZoomControl*>(), nullptr);
  EXPECT_EQ(header().helpButton()->toolTip(), "Help (searchable)");

  const DocSessionPtr beach = openPicture("Beach");
  EXPECT_EQ(labels(), (std::vector<std::string>{"[Beach]"}));
  const DocSessionPtr portrait = openPicture("Portrait", true);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Beach", "[Portrait \u2022]"}));
  model.setCurrentID(beach->id());
  EXPECT_EQ(labels(), (std::vector<std::string>{"[Beach]", "Portrait \u2022"}));
  // No current picture means no lit tab, though both stay open.
  model.setCurrentID(std::nullopt);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Beach", "Portrait \u2022"}));

  // The unsaved mark comes with an edit and goes with a save, with no notice from the session.
  beach->savedChange = -1;
  model.incrementTick();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Beach \u2022", "Portrait \u2022"}));
  // A picture counts as saved when savedChange equals the document's change count. The -1 above
  // matches no count and so marks Beach unsaved; here the count itself clears the mark.
  portrait->savedChange = portrait->doc()->changeCount();
  model.incrementTick();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Beach \u2022", "Portrait"}));

  // A rename shows at once: the tab follows the session's own signal.
  portrait->setName("Portrait.lumatel");
  // Read without labels(), which would settle first and hide a rename that only shows a turn
  // later.
  EXPECT_EQ(header().tab(portrait->id())->text(), "Portrait.lumatel");
}

TEST_F(HeaderBarTest, TheStripIsRebuiltOnlyWhenTheListChangesAndKeepsItsTabsByID) {
  open();
  const DocSessionPtr a = openPicture("A"), b = openPicture("B"), c = openPicture("C");
  settle();
  // Counted after the three tabs are built, so that only later rebuilds make a difference.
  const int rebuilds = header().rebuildCount();
  DocTab* tabA = header().tab(a->id());
  DocTab* tabC = header().tab(c->id());

  // Values only: the current picture, a tick, an unsaved mark.
  model.setCurrentID(a->id());
  model.incrementTick();
  b->savedChange = -1;
  model.incrementTick();
  settle();
  EXPECT_EQ(header().rebuildCount(), rebuilds);

  // A picture closes and another opens: the tabs that stay are the same widgets.
  model.updateSessions([&](LumatelModel::Sessions& open) { open.erase(open.begin() + 1); });
  // Opened before anything settles, so closing B and opening D fall into the same turn and cost
  // one rebuild, not two.
  const DocSessionPtr d = openPicture("D");
  EXPECT_EQ(labels(), (std::vector<std::string>{"A", "C", "[D]"}));
  EXPECT_EQ(header().rebuildCount(), rebuilds + 1) << "one sync for the burst";
  EXPECT_EQ(header().tab(a->id()), tabA);
  EXPECT_EQ(header().tab(c->id()), tabC);
  EXPECT_EQ(header().tab(b->id()), nullptr);
  // Looks through the widget tree and not the header's list, so a tab of B left behind would be
  // counted as a fourth.
  EXPECT_EQ(header().findChildren<DocTab*>().size(), 3);

  // Reordered: the same tabs in the new order.
  model.updateSessions([&](LumatelModel::Sessions& open) { std::swap(open[0], open[2]); });
  // D stays lit after moving from the last place to the first, since the current picture is kept
  // by id and not by position.
  EXPECT_EQ(labels(), (std::vector<std::string>{"[D]", "C", "A"}));
  EXPECT_EQ(header().tabs()[2], tabA);
}

// Strips keyed by name would find one tab for both pictures. Each click and the close must reach
// the session whose id it was given.
TEST_F(HeaderBarTest, TwoPicturesOfOneNameHaveTabsOfTheirOwn) {
  open();
  const DocSessionPtr first = openPicture("Untitled"), second = openPicture("Untitled");
  EXPECT_EQ(labels(), (std::vector<std::string>{"Untitled", "[Untitled]"}));
  clickTab(first);
  EXPECT_EQ(model.currentID(), first->id());
  clickTab(second);
  EXPECT_EQ(model.currentID(), second->id());
  clickClose(first);
  EXPECT_EQ(openIDs(), (std::vector<Uuid>{second->id()}));
  EXPECT_EQ(labels(), (std::vector<std::string>{"[Untitled]"}));
}

TEST_F(HeaderBarTest, TheCloseMarkClosesItsOwnPictureWithoutSelectingItFirst) {
  auto panels = std::make_shared<ScriptedPanels>();
  model.setPanels(panels);
  open();
  struct Case {
    const char* name;
    bool dirty;
    std::optional<CloseAnswer> answer;  // none: nothing is asked
    bool closes;
  };
  const Case cases[] = {
      {"unchanged", false, std::nullopt, true},
      {"changed, Cancel", true, CloseAnswer::cancel, false},
      {"changed, Don't Save", true, CloseAnswer::dontSave, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows start without pictures or old questions, so the counts below belong to one close alone.
    model.setSessions({});
    panels->closeQuestions.clear();
    const DocSessionPtr first = openPicture("First"), middle = openPicture("Middle", c.dirty),
                        last = openPicture("Last");
    // Opening made Last current. With First current instead, the picture being closed, the one
    // current before and the one current afterwards are three different ones.
    model.setCurrentID(first->id());
    settle();
    if (c.answer) panels->closeAnswers.push_back(*c.answer);
    clickClose(middle);
    // In the unchanged row no answer is scripted, and none may be asked for.
    ASSERT_EQ(panels->closeQuestions.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(panels->closeQuestions[0].message, "Save changes to \u201CMiddle\u201D?");
      EXPECT_EQ(panels->closeQuestions[0].informativeText,
                "If you don't save, your changes are lost.");
    }
    if (c.closes) {
      EXPECT_EQ(openIDs(), (std::vector<Uuid>{first->id(), last->id()}));
      EXPECT_EQ(model.currentID(), last->id()) << "the last tab becomes current";
    } else {
      EXPECT_EQ(openIDs(), (std::vector<Uuid>{first->id(), middle->id(), last->id()}));
      EXPECT_EQ(model.currentID(), first->id()) << "the close mark did not select its tab";
    }
  }
}

TEST_F(HeaderBarTest, LongNamesWidenOnlyTheirTabAndTheStripScrollsToTheCurrentOne) {
  open();
  // Thirty tabs are more than the header can show at once, and the last one opened is the current
  // one.
  for (int i = 0; i < 30; ++i) openPicture("Picture " + std::to_string(i));
  const DocSessionPtr current = model.current();
  settle();
  settle();
  const int width = header().width();
  const QRect dots = frameIn(header().findChild<ThemeDots*>(), &header());
  QScrollBar* along = header().tabStrip()->horizontalScrollBar();
  // The strip has room to scroll, but its bar stays hidden.
  EXPECT_GT(along->maximum(), 0);
  EXPECT_FALSE(along->isVisible());
  // The current tab, at the end of the row, is in view.
  const QRect shown = frameIn(header().tab(current->id()), header().tabStrip()->viewport());
  EXPECT_TRUE(header().tabStrip()->viewport()->rect().contains(shown));

  const DocSessionPtr second = model.sessions()[1];
  const int before = header().tab(second->id())->width();
  const int neighbour = header().tab(model.sessions()[2]->id())->width();
  second->setName(std::string(300, 'w'));
  settle();
  // A gain of more than 1000 pixels shows that the 300 letters are laid out in full and not cut
  // short.
  EXPECT_GT(header().tab(second->id())->width(), before + 1000);
  EXPECT_EQ(header().tab(model.sessions()[2]->id())->width(), neighbour);
  EXPECT_EQ(header().width(), width);
  EXPECT_EQ(view().width(), width);
  EXPECT_EQ(frameIn(header().findChild<ThemeDots*>(), &header()), dots)
      << "the controls stay at the right end";

  // The wheel scrolls the strip sideways.
  const int at = along->value();
  // 120 is one notch of a common wheel, turned away from the user. The strip stands towards its
  // right end to show the last tab, so scrolling back is the direction with room, and the value
  // must fall.
  QWheelEvent wheel(QPointF(10, 10), header().tabStrip()->mapToGlobal(QPointF(10, 10)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(header().tabStrip()->viewport(), &wheel);
  EXPECT_LT(along->value(), at);
}

TEST_F(HeaderBarTest, TheHelpButtonOpensTheHelpWithoutATopic) {
  // Made before the click so that it records the opening. An entry without a value means help
  // opened with no topic, which differs from no entry at all.
  HelpOpenings help;
  open();
  clickAt(*header().helpButton(), header().helpButton()->rect().center());
  ASSERT_EQ(help.topics.size(), 1u);
  EXPECT_EQ(help.topics[0], std::nullopt);
}

TEST_F(HeaderBarTest, TheTitleIsFilledWithTheGradientOverItsShadow) {
  // Drawn on black: the top of the letters is near white, their foot darker metal, and the
  // shadow shows just below the foot. The header's 21 points and the start screen's 28 scale
  // alike.
  for (const double points : {21.0, 28.0}) {
    SCOPED_TRACE(points);
    auto* title = new ProductTitle(points);
    EXPECT_EQ(title->titleFont().pixelSize(), static_cast<int>(points));
    auto [backdrop, image] = kittest::renderOnBlack(title, title->sizeHint());
    const QRectF letters = title->letters().boundingRect();
    // The stem of the L, near its top and near its foot.
    const int x = static_cast<int>(letters.left() + 0.05 * letters.height());
    // Two pixels in from the edge, here and at the foot, keeps clear of the softened outline.
    const QRgb top = image.pixel(x, static_cast<int>(letters.top() + 2));
    const QRgb foot = image.pixel(x, static_cast<int>(letters.bottom() - 2));
    EXPECT_GT(qGray(top), 230) << kittest::describe(top);
    EXPECT_LT(qGray(foot), qGray(top));
    // The lower bound shows that the sample is still the letter's metal and not the black shadow
    // under it.
    EXPECT_GT(qGray(foot), 100);
    const QRgb below =
        image.pixel(static_cast<int>(letters.center().x()), static_cast<int>(letters.bottom() + 1));
    EXPECT_EQ(qGray(below), 0) << "the hard shadow is black";
  }
}

}  // namespace
}  // namespace lumatel
