/*
 * Checks how a view follows a model through signals. A signal marks a sync as pending, and the
 * next turn of the event loop carries it out; syncNow does it at once. A sync compares the
 * structure key with the last one, rebuilds the controls if it differs, and then runs the bindings
 * that put values into them. The tests change the fields of a Source, trigger a sync in one of
 * these two ways, and read the counters and controls of a Probe.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>
#include <memory>

#include "app/kit/KitScale.h"
#include "app/kit/ModelView.h"
#include "testsupport/RenderWidget.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;

// What a view follows: a few values, a structure key and two signals.
class Source : public QObject {
  Q_OBJECT

 public:
  // Setting a field emits nothing. A test has to emit a signal or call syncNow before a view takes
  // notice.
  QString key = QStringLiteral("a");
  QString text = QStringLiteral("one");
  int level = 10;

 Q_SIGNALS:
  void changed();
  // Carries an argument that the views do not use, to show that watch accepts such a signal too.
  void moved(int steps);
};

// A line edit, a slider and a slider inside a box, made anew for every structure key.
class Probe : public ModelView {
 public:
  // The layout has to exist before syncNow, because the first sync calls rebuild, which adds
  // widgets to it. The call belongs here and not in a base constructor, where the overrides of
  // this class would not be reached yet.
  explicit Probe(Source& source) : source_(source) {
    new QVBoxLayout(this);
    watch(&source_, &Source::changed);
    watch(&source_, &Source::moved);
    syncNow();
  }

  // These pointers turn null when their widget is deleted, so rebuild can delete them on its first
  // run and tests can see that a control is gone.
  QPointer<QLineEdit> edit;
  QPointer<QSlider> slider;
  QPointer<QWidget> box;
  QPointer<QSlider> boxed;
  double scaleAtRebuild = 0;

 protected:
  QString structureKey() const override { return source_.key; }
  // Deletes the previous controls before making new ones. The boxed slider is a child of box and
  // goes with it, so it is neither deleted nor added to the layout by itself.
  void rebuild() override {
    delete edit;
    delete slider;
    delete box;
    scaleAtRebuild = Kit::scale();
    edit = new QLineEdit(this);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, 100);
    box = new QWidget(this);
    boxed = new QSlider(Qt::Horizontal, box);
    boxed->setRange(0, 100);
    for (QWidget* control :
         {static_cast<QWidget*>(edit), static_cast<QWidget*>(slider), box.data()}) {
      layout()->addWidget(control);
    }
    bindValue(edit, [this] { edit->setText(source_.text); });
    bindValue(slider, [this] { slider->setValue(source_.level); });
    // Bound to the box although it sets the slider inside, so a held slider has to be noticed
    // through its parent.
    bindValue(box, [this] { boxed->setValue(source_.level); });
  }

 private:
  Source& source_;
};

// Follows the same source without being a widget or having a structure key, so its sync count can
// be set beside that of the view.
class MenuProbe : public ModelObject {
 public:
  explicit MenuProbe(Source& source) {
    watch(&source, &Source::changed);
    syncNow();
  }
};

TEST(ModelViewTest, ABurstOfSignalsGivesOneSyncOnTheNextTurn) {
  Source source;
  Probe view(source);
  MenuProbe menus(source);
  ASSERT_EQ(view.valueSyncCount(), 1);
  ASSERT_EQ(menus.valueSyncCount(), 1);

  source.text = QStringLiteral("two");
  for (int i = 0; i < 5; ++i) Q_EMIT source.changed();
  Q_EMIT source.moved(3);
  Q_EMIT source.moved(-1);
  EXPECT_TRUE(view.isSyncPending());
  EXPECT_EQ(view.edit->text(), "one") << "nothing syncs inside the burst";

  settle();
  EXPECT_EQ(view.valueSyncCount(), 2);
  EXPECT_EQ(menus.valueSyncCount(), 2);
  // The key stayed "a", so the burst led to new values but no new controls.
  EXPECT_EQ(view.rebuildCount(), 1);
  EXPECT_EQ(view.edit->text(), "two");

  // syncNow takes the place of a pending sync.
  Q_EMIT source.changed();
  view.syncNow();
  settle();
  // The earlier count was 2. Had the pending sync still run after syncNow, this would be 4.
  EXPECT_EQ(view.valueSyncCount(), 3);
}

TEST(ModelViewTest, RebuildsOnlyForANewStructureKey) {
  Source source;
  Probe view(source);
  const QPointer<QLineEdit> first = view.edit;

  source.text = QStringLiteral("two");
  view.syncNow();
  EXPECT_EQ(view.rebuildCount(), 1);
  EXPECT_EQ(view.edit, first) << "a value change keeps the widgets";

  source.key = QStringLiteral("b");
  view.syncNow();
  EXPECT_EQ(view.rebuildCount(), 2);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(view.edit->text(), "two") << "values are shown right after a rebuild";

  // Assigns an equal key again: keys are compared by value, so this must not rebuild.
  source.key = QStringLiteral("b");
  source.level = 70;
  view.syncNow();
  EXPECT_EQ(view.rebuildCount(), 2);
  EXPECT_EQ(view.slider->value(), 70);

  // Only the last build's bindings run: a control deleted by hand is skipped.
  delete view.edit;
  source.level = 20;
  view.syncNow();
  EXPECT_EQ(view.slider->value(), 20);
}

TEST(ModelViewTest, ValuesAreShownWithTheControlsSignalsBlocked) {
  Source source;
  Probe view(source);
  int edits = 0, moves = 0;
  // Connected after the first sync, so the counters start from a view that already shows its
  // values. Without the blocking, a value coming from the model would look like an edit by the
  // user.
  QObject::connect(view.edit, &QLineEdit::textChanged, [&] { ++edits; });
  QObject::connect(view.slider, &QSlider::valueChanged, [&] { ++moves; });
  source.text = QStringLiteral("two");
  source.level = 55;
  view.syncNow();
  EXPECT_EQ(view.edit->text(), "two");
  EXPECT_EQ(view.slider->value(), 55);
  EXPECT_EQ(edits, 0);
  EXPECT_EQ(moves, 0);
}

TEST(ModelViewTest, AFocusedLineEditKeepsItsTextAndCaret) {
  Source source;
  Probe view(source);
  // A line edit gets the keyboard focus only in a shown, active window, so the window events are
  // handled first.
  view.show();
  settle();
  view.edit->setFocus();
  view.edit->setText(QStringLiteral("typed"));
  // Setting the text again would move the caret to the end, so a caret in the middle reveals even
  // a write of the same text.
  view.edit->setCursorPosition(2);

  source.text = QStringLiteral("from the model");
  source.level = 40;
  view.syncNow();
  EXPECT_EQ(view.edit->text(), "typed");
  EXPECT_EQ(view.edit->cursorPosition(), 2);
  EXPECT_EQ(view.slider->value(), 40) << "the other controls still follow";

  // The model does not change again here. The value held back earlier is shown by the first sync
  // after the focus has left, and it replaces what was typed.
  view.slider->setFocus();
  view.syncNow();
  EXPECT_EQ(view.edit->text(), "from the model");
}

TEST(ModelViewTest, AHeldSliderKeepsItsPlace) {
  struct Case {
    const char* name;
    // A pointer to a member, since the slider itself exists only once a Probe has been made for
    // the case.
    QPointer<QSlider> Probe::*held;
  };
  const Case cases[] = {{"a bound slider", &Probe::slider}, {"inside a bound box", &Probe::boxed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Source source;
    Probe view(source);
    QSlider* held = (view.*c.held).data();
    held->setSliderDown(true);
    held->setValue(30);
    source.level = 80;
    view.syncNow();
    EXPECT_EQ(held->value(), 30);

    // Releasing the slider lets the next sync move it to 80, the level it ignored while held.
    held->setSliderDown(false);
    view.syncNow();
    EXPECT_EQ(held->value(), 80);
  }
}

TEST(ModelViewTest, LaterRebuildsRunAtTheScaleTheViewWasMadeAt) {
  Source source;
  std::unique_ptr<Probe> view;
  {
    // Covers the construction alone. The second rebuild runs after the scope has ended, so its 1.5
    // must come from what the view remembered.
    const Kit::ScaleScope scope(1.5);
    view = std::make_unique<Probe>(source);
  }
  source.key = QStringLiteral("b");
  view->syncNow();
  EXPECT_EQ(view->buildScale(), 1.5);
  EXPECT_EQ(view->scaleAtRebuild, 1.5);
}

}  // namespace
}  // namespace lumatel

#include "ModelViewTest.moc"
