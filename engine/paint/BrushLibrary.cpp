/*
 * Builds a fixed list of ready-made brush presets and answers lookups on it. Each entry passes
 * through brush(), which starts from the defaults, marks the settings as built-in, runs a small
 * lambda that changes selected fields and then clamps the result. builtIn() runs makeBuiltIn() on
 * its first call and keeps the list for the rest of the program. categories() and named() both
 * read it through builtIn() and return copies, so their callers cannot alter the shared list.
 */
#include "engine/paint/BrushLibrary.h"

#include <algorithm>
#include <string>
#include <utility>

namespace lumatel::BrushLibrary {
namespace {

// A built-in brush: the defaults, then the values that set it apart.
template <class Configure>
BrushSettings brush(std::string name, std::string category, BrushKind kind, Configure configure) {
  // With no identifier given, the constructor derives one from category and name, so renaming an
  // entry or moving it to another category also changes its id.
  BrushSettings settings(std::move(name), std::move(category), kind, std::nullopt);
  settings.isBuiltIn = true;
  configure(settings);
  // Runs after configure, so an entry's value outside its range is clamped silently: a spacing of
  // 0.01 would become 0.02.
  settings.sanitize();
  return settings;
}

std::vector<BrushSettings> makeBuiltIn() {
  using K = BrushKind;
  using B = BrushSettings;
  std::vector<BrushSettings> list;
  list.reserve(33);

  list.push_back(brush("Lumatel Pen", "Pens", K::paint, [](B& b) {
    b.size = 8;
    b.hardness = 1;
    b.spacing = 0.06;
    b.stabilizer = 20;
    // Pressure scales the size between this fraction and 1: 8 * 0.15 = 1.2 pixels at zero
    // pressure, 8 * (0.15 + 0.85 * 0.5) = 4.6 at half and 8 at full.
    b.minSize = 0.15;
  }));
  list.push_back(brush("Fine Liner", "Pens", K::paint, [](B& b) {
    b.size = 4;
    b.hardness = 1;
    b.spacing = 0.05;
    b.stabilizer = 15;
    // With this off the dab code does not read minSize, so the dab stays 4 pixels wide at any
    // pressure.
    b.pressureSize = false;
  }));
  list.push_back(brush("Ballpoint", "Pens", K::paint, [](B& b) {
    b.size = 3;
    b.hardness = 0.95;
    b.spacing = 0.05;
    b.texture = 0.15;
    b.pressureOpacity = true;
    b.minSize = 0.6;
  }));

  list.push_back(brush("Pencil HB", "Pencils", K::paint, [](B& b) {
    b.size = 4;
    b.opacity = 0.9;
    b.hardness = 0.8;
    b.spacing = 0.08;
    b.texture = 0.55;
    b.textureScale = 0.6;
    b.pressureOpacity = true;
    b.minSize = 0.7;
  }));
  list.push_back(brush("Pencil 6B", "Pencils", K::paint, [](B& b) {
    b.size = 9;
    b.hardness = 0.6;
    b.spacing = 0.07;
    b.texture = 0.7;
    b.textureScale = 0.8;
    b.pressureOpacity = true;
    b.minSize = 0.5;
  }));
  list.push_back(brush("Sketch Pencil", "Pencils", K::paint, [](B& b) {
    b.size = 6;
    b.opacity = 0.7;
    b.flow = 0.6;
    b.hardness = 0.7;
    b.stabilizer = 5;
    b.texture = 0.45;
    b.pressureOpacity = true;
  }));

  list.push_back(brush("Ink Brush", "Inks", K::paint, [](B& b) {
    b.size = 18;
    b.hardness = 0.97;
    b.spacing = 0.04;
    b.stabilizer = 40;
    b.minSize = 0.05;
  }));
  list.push_back(brush("Calligraphy Ink", "Inks", K::paint, [](B& b) {
    b.size = 22;
    b.hardness = 1;
    b.spacing = 0.03;
    b.stabilizer = 30;
    // The short axis is a quarter of the long one, 5.5 pixels against 22 at full pressure, so the
    // line's width depends on its direction.
    b.roundness = 0.25;
    b.angle = 45;
    b.minSize = 0.4;
  }));
  list.push_back(brush("Dry Ink", "Inks", K::paint, [](B& b) {
    b.spacing = 0.05;
    b.stabilizer = 20;
    b.texture = 0.6;
    b.textureScale = 1.6;
  }));

  list.push_back(brush("Marker", "Markers", K::paint, [](B& b) {
    b.size = 24;
    b.opacity = 0.7;
    b.hardness = 0.85;
    b.spacing = 0.05;
    b.pressureSize = false;
  }));
  list.push_back(brush("Chisel Marker", "Markers", K::paint, [](B& b) {
    b.size = 28;
    b.opacity = 0.75;
    b.hardness = 0.95;
    b.spacing = 0.04;
    b.roundness = 0.35;
    b.angle = -30;
    b.pressureSize = false;
  }));
  list.push_back(brush("Highlighter", "Markers", K::paint, [](B& b) {
    b.size = 34;
    b.opacity = 0.4;
    b.spacing = 0.04;
    b.roundness = 0.4;
    b.pressureSize = false;
  }));

  // BrushPreview takes this brush by name for its background band and relies on finding it, so the
  // entry must keep its exact name.
  list.push_back(brush("Hard Round", "Round Brushes", K::paint, [](B& b) {
    b.size = 30;
    b.hardness = 0.95;
    b.spacing = 0.08;
  }));
  list.push_back(brush("Soft Round", "Round Brushes", K::paint, [](B& b) {
    b.size = 60;
    b.flow = 0.7;
    b.hardness = 0;
    b.pressureSize = false;
    b.pressureOpacity = true;
  }));
  list.push_back(brush("Wet Wash", "Round Brushes", K::paint, [](B& b) {
    b.size = 80;
    b.opacity = 0.45;
    b.flow = 0.35;
    b.hardness = 0.1;
    b.spacing = 0.08;
    b.pressureSize = false;
    // Multiplies the flow by the pressure, but by no less than 0.02: 0.35 becomes 0.175 at half
    // pressure and 0.007 at zero.
    b.pressureFlow = true;
  }));

  list.push_back(brush("Airbrush Soft", "Airbrush", K::paint, [](B& b) {
    b.size = 90;
    b.flow = 0.08;
    b.hardness = 0;
    b.pressureSize = false;
    b.pressureFlow = true;
    b.airbrush = true;
    b.airbrushRate = 30;
  }));
  list.push_back(brush("Airbrush Fine", "Airbrush", K::paint, [](B& b) {
    b.size = 24;
    b.flow = 0.15;
    b.hardness = 0.2;
    b.spacing = 0.08;
    b.pressureSize = false;
    b.pressureFlow = true;
    b.airbrush = true;
    b.airbrushRate = 30;
  }));
  list.push_back(brush("Spray Can", "Airbrush", K::paint, [](B& b) {
    b.size = 110;
    b.flow = 0.9;
    b.hardness = 0.5;
    b.spacing = 0.15;
    b.pressureSize = false;
    b.airbrush = true;
    b.airbrushRate = 25;
    b.spray = true;
    // A full-pressure dab stamps 60 particles; pressure counts as at least 0.05 here, so the
    // lightest dab still stamps 3. Each is 0.6 to 1.4 times particleSize across, here 1.2 to 2.8
    // pixels.
    b.sprayDensity = 60;
    b.particleSize = 2;
  }));
  list.push_back(brush("Fine Mist", "Airbrush", K::paint, [](B& b) {
    b.size = 70;
    b.flow = 0.5;
    b.spacing = 0.2;
    b.pressureSize = false;
    b.airbrush = true;
    b.airbrushRate = 30;
    b.spray = true;
    b.sprayDensity = 120;
    b.particleSize = 0.8;
  }));
  list.push_back(brush("Splatter", "Airbrush", K::paint, [](B& b) {
    b.size = 140;
    b.spacing = 0.6;
    // Jitter scales the cloud, to at most 140 * 1.5 = 210 pixels, and leaves the particle size
    // alone. At the lightest pressure 14 * 0.05 = 0.7 rounds to one particle.
    b.sizeJitter = 0.5;
    b.pressureSize = false;
    b.spray = true;
    b.sprayDensity = 14;
    b.particleSize = 6;
  }));

  list.push_back(brush("Charcoal", "Texture", K::paint, [](B& b) {
    b.size = 26;
    b.hardness = 0.5;
    b.spacing = 0.06;
    b.sizeJitter = 0.15;
    b.scatter = 0.05;
    b.texture = 0.85;
    b.textureScale = 1.2;
    b.pressureOpacity = true;
    b.minSize = 0.6;
  }));
  list.push_back(brush("Chalk", "Texture", K::paint, [](B& b) {
    b.size = 34;
    b.hardness = 0.6;
    b.spacing = 0.07;
    b.texture = 0.75;
    b.textureScale = 2;
    b.roundness = 0.7;
    // Turns a dab by up to 0.3 * 180 = 54 degrees either way, which changes its outline because
    // the roundness of 0.7 makes it an ellipse.
    b.angleJitter = 0.3;
    b.pressureSize = false;
    b.pressureOpacity = true;
  }));
  list.push_back(brush("Dry Brush", "Texture", K::paint, [](B& b) {
    b.size = 40;
    b.hardness = 0.8;
    b.spacing = 0.05;
    b.opacityJitter = 0.3;
    b.texture = 0.65;
    b.textureScale = 3;
    b.roundness = 0.5;
    b.minSize = 0.5;
  }));
  list.push_back(brush("Pastel Grain", "Texture", K::paint, [](B& b) {
    b.size = 30;
    b.flow = 0.5;
    b.hardness = 0.4;
    b.spacing = 0.08;
    b.texture = 0.9;
    b.textureScale = 0.7;
    b.pressureSize = false;
    b.pressureFlow = true;
  }));

  list.push_back(brush("Smudge", "Smudge & Blur", K::smudge, [](B& b) {
    b.size = 40;
    b.hardness = 0.4;
    b.spacing = 0.08;
    b.pressureSize = false;
    b.strength = 0.6;
  }));
  list.push_back(brush("Finger Blend", "Smudge & Blur", K::smudge, [](B& b) {
    b.size = 70;
    b.hardness = 0;
    b.spacing = 0.06;
    b.pressureSize = false;
    b.strength = 0.85;
  }));
  // A blur dab takes its size, hardness and strength from the brush; opacity, flow and angle do
  // not affect it. At radius 25 the box filter reaches 0.2 * 25 = 5 pixels each way, a window of
  // 11.
  list.push_back(brush("Blur", "Smudge & Blur", K::blur, [](B& b) {
    b.size = 50;
    b.hardness = 0.2;
    b.spacing = 0.15;
    b.pressureSize = false;
  }));
  list.push_back(brush("Strong Blur", "Smudge & Blur", K::blur, [](B& b) {
    b.size = 90;
    b.hardness = 0;
    b.spacing = 0.12;
    b.pressureSize = false;
    b.strength = 0.9;
  }));

  list.push_back(brush("Hard Eraser", "Erasers", K::erase, [](B& b) {
    b.size = 30;
    b.hardness = 0.95;
    b.spacing = 0.06;
    b.pressureSize = false;
  }));
  list.push_back(brush("Soft Eraser", "Erasers", K::erase, [](B& b) {
    b.size = 70;
    b.flow = 0.6;
    b.hardness = 0;
    b.pressureSize = false;
    b.pressureFlow = true;
  }));
  // Holds the same values as Airbrush Soft and differs in kind alone; paint and erase dabs go
  // through the same paintDab().
  list.push_back(brush("Airbrush Eraser", "Erasers", K::erase, [](B& b) {
    b.size = 90;
    b.flow = 0.08;
    b.hardness = 0;
    b.pressureSize = false;
    b.pressureFlow = true;
    b.airbrush = true;
    b.airbrushRate = 30;
  }));
  list.push_back(brush("Pencil Eraser", "Erasers", K::erase, [](B& b) {
    b.size = 8;
    b.hardness = 0.8;
    b.spacing = 0.07;
    b.texture = 0.4;
    b.minSize = 0.6;
  }));
  list.push_back(brush("Pixel Eraser", "Erasers", K::erase, [](B& b) {
    b.size = 1;
    b.hardness = 1;
    b.spacing = 0.2;
    // Size 1 is already the lower bound, and pressure scaling would shrink the dab below one
    // pixel.
    b.pressureSize = false;
  }));
  return list;
}

}  // namespace

const std::vector<BrushSettings>& builtIn() {
  // A function-local static: exactly one thread builds it, the others wait.
  static const std::vector<BrushSettings> list = makeBuiltIn();
  return list;
}

std::vector<std::string> categories() {
  std::vector<std::string> result;
  for (const BrushSettings& settings : builtIn()) {
    // Searching the result itself keeps the order of first appearance, so moving an entry in the
    // built-in list can reorder the categories.
    if (std::find(result.begin(), result.end(), settings.category) == result.end()) {
      result.push_back(settings.category);
    }
  }
  return result;
}

std::optional<BrushSettings> named(std::string_view name) {
  const auto& list = builtIn();
  const auto found = std::find_if(list.begin(), list.end(), [&](const BrushSettings& settings) {
    return settings.name == name;
  });
  if (found == list.end()) return std::nullopt;
  return *found;
}

}  // namespace lumatel::BrushLibrary
