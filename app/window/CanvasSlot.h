// What the canvas well holds under the start screen: the canvas's host, made for the model.
#pragma once

class QWidget;

namespace lumatel {

class LumatelModel;

// A new host that fills the room it is given.
QWidget* makeCanvasHost(LumatelModel& model);

}  // namespace lumatel
