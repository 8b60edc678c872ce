// Renders a widget as the screen would show it, for tests that look at pixels.
#pragma once

#include <QImage>
#include <QSize>

class QWidget;

namespace lumatel::testing {

// Resizes `widget` to `size`, shows it on the (offscreen) platform, lets pending layout and
// paint events run, and grabs it at a device pixel ratio of 1 (ARGB32 premultiplied).
QImage renderWidget(QWidget& widget, QSize size);

// Lets queued events (layouts, deferred deletions, posted calls) run.
void settle();

}  // namespace lumatel::testing
