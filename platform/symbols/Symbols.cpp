/*
 * Resolves a symbol name to a drawn path. The glyph tables are searched first, where the first
 * match wins, then the layer glyphs, and path() ends in a placeholder frame. has() asks about real
 * glyphs and doesn't count that frame.
 */
#include "platform/symbols/Symbols.h"

#include "platform/symbols/GlyphPaths.h"
#include "platform/symbols/LayerGlyphs.h"
#include "platform/symbols/SheetGlyphs.h"

namespace lumatel::Symbols {
namespace {

QPainterPath placeholder(qreal s) {
  QPainterPath frame;
  frame.addRect(QRectF(0.18 * s, 0.18 * s, 0.64 * s, 0.64 * s));
  return stroked(frame, 0.08 * s);
}

const GlyphEntry* find(std::string_view name) {
  for (const auto glyphs : {chromeGlyphs(), toolGlyphs(), selectionModeGlyphs(), sheetGlyphs()}) {
    for (const GlyphEntry& entry : glyphs) {
      if (entry.name == name) return &entry;
    }
  }
  return nullptr;
}

}  // namespace

bool has(std::string_view name) { return find(name) != nullptr || hasLayerGlyph(name); }

QPainterPath path(std::string_view name, qreal size) {
  // Tested before the lookup, so an unknown name at size 0 also gives an empty path, not the
  // frame.
  if (size <= 0) return {};
  if (const GlyphEntry* entry = find(name)) return entry->draw(size);
  if (std::optional<QPainterPath> glyph = layerGlyph(name, size)) return *std::move(glyph);
  return placeholder(size);
}

}  // namespace lumatel::Symbols
