// What the canvas well holds: the canvas's host, made for the model.
#pragma once

class QWidget;

namespace lumatel {

class CanvasHost;
class LumatelModel;

// A new host that fills the room it is given.
CanvasHost* makeCanvasHost(LumatelModel& model);

}  // namespace lumatel
