#include "app/canvas/CanvasModelCalls.h"

#include "app/model/LumatelModel.h"

namespace lumatel {

// The model does not offer these four operations yet, so the entries stay empty: a text press
// on an existing text layer, a double click inside the crop rectangle and the magic wand end
// without an effect until it does.
CanvasModelCalls CanvasModelCalls::standard() { return {}; }

}  // namespace lumatel
