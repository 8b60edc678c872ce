// What the model asks of the canvas that shows the current picture. The model holds the canvas
// weakly (std::weak_ptr) and skips every call while there is none.
#pragma once

#include <memory>

namespace lumatel {

class DocSession;

class CanvasView {
 public:
  virtual ~CanvasView() = default;

  // Shows the session: rebuilds the tile layers, fits the picture when the session still needs
  // it and applies the session's zoom and pan.
  virtual void showSession(const std::shared_ptr<DocSession>& session) = 0;
  // Drops the shown session and every tile layer.
  virtual void clear() = 0;
  // Redraws exactly the document's dirty tiles and rebuilds the overlay.
  virtual void refresh() = 0;
  // Zooms the shown picture to fit the view and centres it.
  virtual void fit() = 0;
  // 100 %, centred.
  virtual void actualPixels() = 0;
  // One preset zoom in or out, the middle of the view held in place.
  virtual void zoomStep(bool in) = 0;
  // The tool changed: drops the polygon-lasso points, rebuilds the overlay, hides the ring.
  virtual void toolChanged() = 0;
  // Rebuilds the overlay (marching ants, tool previews, crop and transform handles).
  virtual void updateOverlay() = 0;
  // Redraws the transparency checkerboard from the model's preferences.
  virtual void prefsChanged() = 0;
  // A drag is in progress; autosave waits while it lasts.
  virtual bool isBusy() const = 0;
};

}  // namespace lumatel
