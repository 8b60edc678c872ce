// Bindings of the options bar's controls to one double field of the current tool's stored
// settings. They read the model at every read and write through it at every write: no copy
// of their own, no clamping (the control's range is the only bound), no history step, and no
// write of the settings store (the model saves the tool settings when the tool changes).
#pragma once

#include "app/kit/Binding.h"
#include "engine/paint/BrushSettings.h"
#include "engine/tools/RetouchSettings.h"

namespace lumatel {

class LumatelModel;

// The field of the current tool's brush, the tool looked up at each read and write. Without an
// entry for the tool a read gives 0 and a write does nothing: a write never makes an entry.
Binding<double> brushBinding(LumatelModel& model, double BrushSettings::*field);

// The field of the retouch settings of the current tool's retouch kind, the kind fixed when the
// binding is made (make bindings afresh whenever the tool may have changed). Made under a tool
// without a retouch kind, or without an entry, it reads 0 and ignores writes.
Binding<double> retouchBinding(LumatelModel& model, double RetouchSettings::*field);

// A fraction from 0 to 1 shown as a percentage: reads the value times 100, writes p / 100.
Binding<double> percent(Binding<double> fraction);

}  // namespace lumatel
