// The kit's check box square, drawn in place of the style's: unticked, a clear outline that
// stands out from the panel behind it in every theme over the look's sunken well; ticked, the
// accent colour filled with a white check mark, so the two differ at a glance.
#pragma once

class QPainter;
class QStyleOption;

namespace lumatel {

// Paints the indicator of `option` (its rectangle, state and enabledness) at `scale`.
void paintCheckBoxIndicator(QPainter& painter, const QStyleOption& option, double scale);

}  // namespace lumatel
