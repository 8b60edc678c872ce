// Lends one layer's pixels or mask of a layered document to a one-layer painting document whose
// only layer holds the very same tiles, so any painting operation can run on it, and stores the
// painted tiles back without copying a pixel.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Tile.h"
#include "engine/core/TileGrid.h"
#include "engine/document/LumatelDocument.h"
#include "engine/paint/Layer.h"
#include "engine/paint/OmbrelDocument.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class LumatelOmbrelHost {
 public:
  // Nothing, and nothing changed, when the document has no editable raster for the layer and
  // flag (an unknown id, a locked layer, a missing mask, pixels of a layer that is not a pixel
  // layer) or when that raster does not lie on the document's grid. The document is held for as
  // long as the host lives.
  static std::unique_ptr<LumatelOmbrelHost> create(std::shared_ptr<LumatelDocument> document,
                                                   const Uuid& layerID, bool mask);
  LumatelOmbrelHost(const LumatelOmbrelHost&) = delete;
  LumatelOmbrelHost& operator=(const LumatelOmbrelHost&) = delete;

  const Uuid& layerID() const { return layerID_; }
  bool mask() const { return mask_; }
  // The painting document and its only, active layer.
  OmbrelDocument& host() const { return *host_; }
  const LayerPtr& layer() const { return layer_; }

  // True while the layered document still holds, on the lent grid, exactly the tiles this host
  // lent or last stored for the layer. Anything else replaced them (an undo, a restore, a
  // canvas change, another writer's raster, the layer's deletion), and storing the host's tiles
  // then would overwrite the newer state.
  bool isCurrent() const;
  // True once a sync has been refused; the host never stores again.
  bool isDetached() const { return detached_; }

  // Stores the host layer's tiles as the layer's mask or pixels, raising its version when final,
  // and true; false, with nothing stored, when the host is detached or no longer current (it
  // then detaches). Either way the tiles the painting document marked since the last sync are
  // handed to the layered document's dirty set, unless its grid has changed since the lending.
  bool sync(bool final);

 private:
  LumatelOmbrelHost(std::shared_ptr<LumatelDocument> document, const Uuid& layerID, bool mask,
                    const TileSet& raster);

  std::shared_ptr<LumatelDocument> doc_;
  Uuid layerID_;
  bool mask_;
  TileGrid grid_;
  // The tiles the layer record held when it was lent or last stored. Held, not merely
  // remembered by address, so that a freed tile's address reused by a new tile cannot pass for
  // the old one.
  std::vector<TilePtr> stored_;
  LayerPtr layer_;
  std::unique_ptr<OmbrelDocument> host_;
  bool detached_ = false;
};

}  // namespace lumatel
