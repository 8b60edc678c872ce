// A view that follows an observable object it does not know: it watches any of the object's
// signals, and every burst of them becomes one sync on the next turn of the event loop. A sync
// asks the view for its structure key; a new key rebuilds the view's widgets, an unchanged one
// only shows the current values in the widgets there are. So a change of values never destroys
// a control in use: a text caret, a slider drag or a scroll position survives every change.
//
// The values are shown with each control's signals blocked, and never into a control the user
// is working: the one that has the keyboard focus in its window (or holds it inside), and a
// slider held down with the mouse (or one inside the control).
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractSlider;

namespace lumatel {

// What the widget and the object variants share. Subclasses call syncNow() once at the end of
// their constructor, so they are built before anyone shows or renders them. Every sync runs at
// the interface scale the view was made at, so widgets made by a later rebuild match the rest.
class ModelSyncing {
 public:
  virtual ~ModelSyncing();
  ModelSyncing(const ModelSyncing&) = delete;
  ModelSyncing& operator=(const ModelSyncing&) = delete;

  // Any emission of `signal` (whatever its arguments) asks for a sync on the next turn.
  template <class Sender, class... Args>
  void watch(const Sender* sender, void (Sender::*signal)(Args...)) {
    connections_.push_back(QObject::connect(sender, signal, context_, [this] { requestSync(); }));
  }

  // One sync on the next turn of the event loop, however often it is asked for before then.
  void requestSync();
  bool isSyncPending() const { return pending_; }
  // Syncs at once (and drops a pending one): tests and offscreen renders call it before they
  // look, since nothing waits for the event loop there.
  void syncNow();

  // How often each path ran, for tests and benchmarks.
  int rebuildCount() const { return rebuilds_; }
  int valueSyncCount() const { return valueSyncs_; }
  // The interface scale at construction.
  double buildScale() const { return scale_; }

 protected:
  explicit ModelSyncing(QObject* context);

  // What decides the widgets there are; the empty key by default (built once).
  virtual QString structureKey() const { return {}; }
  // Makes the widgets for the current structure. The bindings the previous build made are gone
  // when it runs; the values are shown right after it by syncValues().
  virtual void rebuild() {}
  // Shows the current values; by default runs every binding made by bindValue().
  virtual void syncValues();

  // Refreshes `control` through `show` at every value sync, unless the control is in use. A
  // binding made by rebuild() is dropped with the next rebuild; one made elsewhere (the
  // constructor) lasts as long as the view. Either is skipped once its control is deleted.
  // A `show` writes only what differs: most syncs change few values, and a line edit lays
  // its text out again even when it is given the same text.
  void bindValue(QWidget* control, std::function<void()> show);
  // Runs show(control) now with the control's signals blocked, unless it is in use. For
  // syncValues() overrides that make their bindings afresh at every sync.
  template <class Control, class Show>
  void showIn(Control* control, Show&& show) {
    if (control == nullptr || isInUse(control)) return;
    const QSignalBlocker blocker(control);
    show(control);
  }
  // The control, or a widget inside it, has the keyboard focus in its window or is a slider
  // held down.
  bool isInUse(const QWidget* control) const;

 private:
  struct BoundValue {
    QPointer<QWidget> control;
    std::function<void()> show;
  };

  void syncValuesNow();

  QObject* context_;
  double scale_;
  std::vector<QMetaObject::Connection> connections_;
  bool pending_ = false;
  bool built_ = false;
  QString key_;
  bool rebuilding_ = false;
  // Those made outside rebuild(), then those made by the last rebuild.
  std::vector<BoundValue> lastingBindings_;
  std::vector<BoundValue> builtBindings_;
  // The sliders held down, found once per value sync.
  std::vector<QPointer<QAbstractSlider>> held_;
  int rebuilds_ = 0;
  int valueSyncs_ = 0;
};

// The widget variant: views and panels.
class ModelView : public QWidget, public ModelSyncing {
  Q_OBJECT

 public:
  explicit ModelView(QWidget* parent = nullptr);
};

// The object variant: what follows a model without a widget of its own (the menus).
class ModelObject : public QObject, public ModelSyncing {
  Q_OBJECT

 public:
  explicit ModelObject(QObject* parent = nullptr);
};

}  // namespace lumatel
