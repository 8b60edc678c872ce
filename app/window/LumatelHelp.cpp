/*
 * Holds the text of the in-app help and hands it out as one constant list of topics. The first
 * call of topics() runs makeTopics(), which passes the literals of each entry through topic() to
 * turn them into Qt strings; later calls return the same finished list. The data flows one way,
 * from literals in the source to a read-only table, and nothing here reads the model, the command
 * table or any setting. What the help says about menus, keys and limits is therefore plain prose
 * that has to be kept in step by hand.
 */
#include "app/window/LumatelHelp.h"

namespace lumatel::LumatelHelp {
namespace {

// Converts one entry from C++ literals to Qt strings. The body comes as char16_t because it is
// full of signs outside ASCII, such as the menu arrow, the bullet and the ellipsis, and a UTF-16
// literal has the same form as QString's own storage. "File ▸ Open…" is 12 units in UTF-16 but
// would be 16 bytes in UTF-8, since the arrow and the ellipsis take three bytes each there. The
// id, title and keywords are narrow literals and go through fromUtf8(), so a letter outside ASCII
// in one of them needs the source to be compiled with UTF-8 narrow strings.
QaroHelpTopic topic(const char* id, const char* title, const char16_t* body,
                    std::initializer_list<const char*> keywords) {
  // The keywords are copied into a list of their own because a std::initializer_list only points
  // at a temporary array, which is gone once the full expression that calls topic() ends. Keeping
  // the initializer_list itself in a topic would leave it pointing at dead storage, while the
  // QStrings made here own their text.
  QStringList words;
  // Keeps the keywords in the order written and drops nothing: the "keys" entry gives four words,
  // "keyboard", "shortcut", "keys" and "hotkey". A phrase such as "red eye" or "magic wand" stays
  // one entry and is not split at the space. Duplicates are not checked here, and a word may
  // belong to several topics: "fill" is listed under layers, painting and smartfill, so a keyword
  // does not identify one topic. An empty list makes the loop do nothing and leaves the words
  // empty.
  for (const char* word : keywords) words << QString::fromUtf8(word);
  // The values are matched by position: id, title, body, keywords. The first three are all
  // QStrings, so the compiler has little chance to notice two of them changing places; keep this
  // order in line with the fields of the struct. fromUtf16() is given no length, so it reads up to
  // the terminating zero that the compiler puts after the literal. A zero character inside a body
  // would cut the text short at that point.
  return {QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf16(body), words};
}

// The bodies are raw literals, so they hold exactly what stands between the parentheses. A line
// break in the source is a line break in the help, which is why each paragraph is one long line
// and why the lines of a body start at the left margin: indentation would become part of the text.
// A backslash is an ordinary character, so "\n" would appear as two characters. The literal ends
// at the first closing parenthesis followed directly by a double quote; a body that needs that
// pair must use a delimiter, as in uR"x(...)x".
QList<QaroHelpTopic> makeTopics() {
  // The list keeps the order of the entries, from "start" to "privacy", so moving an entry moves
  // it for everyone who walks the table. Each id is used once; a new topic needs one of its own.
  // Bodies mark a heading with "## " and a list line with "• ", and new text should use the same
  // marks. Facts are repeated between topics: Ctrl+Shift+E for Export stands in "start", "files"
  // and "keys", and the K of Spot Healing in both "retouch" and "keys". A changed shortcut has to
  // be changed in each of them, and so do numbers such as the 60 undo steps in "history" or the 90
  // seconds in "autosave" when the behaviour they describe changes.
  return {
      topic(
          "start", "Getting started",
          uR"(Lumatel is a layered photo editor for retouching and compositing: every change can live on a layer of its own, so you can go back to it, hide it or change it later.
## Your first edit, start to finish
• Open a photo with File ▸ Open… (Ctrl+O) or drop it on the window.
• Add a Levels or Curves adjustment layer from the Layers panel to set the tones without touching the pixels.
• Remove a distraction: draw around it with the Lasso, then choose Image ▸ Smart Fill (Shift+Backspace).
• Retouch skin and small spots with the Spot Healing and Healing Brush tools.
• Add a title with the Text tool (T); click the canvas and type in the Properties panel.
• Save the layered Lumatel document with File ▸ Save (Ctrl+S): every layer stays editable.
• Export a JPEG, PNG, TIFF or HEIC picture with File ▸ Export (Ctrl+Shift+E), or a layered PSD with File ▸ Export Layered PSD….
## The window
• The tool palette on the left holds the editing tools; hover a button to see its name and key.
• The options bar on top shows the settings of the current tool.
• The canvas in the middle shows the picture: scroll to move it, pinch or use the Zoom tool to zoom, hold Space to pan, press 0 to fit it in the window and 1 for actual pixels.
• The panels on the right hold the layers, adjustments and filters, properties and history.
• The status line at the bottom tells what the tool does and what just happened.)",
          {"begin", "intro", "how to", "overview", "first", "window"}),

      topic(
          "layers", "Layers, groups, opacity and fill",
          uR"(A picture is a stack of layers: each layer covers the ones below it, and the Layers panel lists them with the top-most first. Layers can be gathered into groups, which fold open and shut in the list.
## Kinds of layer
• Pixel layers hold painted or photographed pixels.
• Adjustment layers change the colours of what lies below them without changing any pixel.
• Fill layers are a solid colour, a gradient or a pattern that fills the whole canvas.
• Text layers and shape layers stay editable: their words and outlines are redrawn whenever you change them.
• Groups hold other layers and blend them together first.
## Working with layers
Click a layer to make it the active one; double-click its name to rename it. The eye shows and hides a layer, and the lock keeps it from being changed.
Opacity fades the whole layer, its effects included; Fill fades only the layer's own content and leaves its shadow, stroke and glow as they are.
The blend mode decides how a layer mixes with what is below it: Normal, Multiply, Screen, Overlay, Darken, Lighten, Color Dodge, Color Burn, Hard Light, Soft Light, Difference, Exclusion, Add (Linear Dodge), Subtract, Linear Burn, Hue, Saturation, Color and Luminosity.
The buttons under the layer list add a new layer, put the layer in a group, add an adjustment layer, a fill layer or a mask, open the layer effects, move the layer up or down, duplicate it and delete it.
Layer ▸ Merge Down (Ctrl+E) joins a layer with the one below it; Layer ▸ Stamp Visible (Ctrl+Alt+Shift+E) makes a new layer of everything you see; Image ▸ Flatten Image joins every layer into one; Layer ▸ Rasterize Layer turns a text, shape or fill layer into ordinary pixels.)",
          {"layer", "group", "folder", "opacity", "fill", "blend", "merge", "flatten", "rasterize",
           "duplicate"}),

      topic(
          "masks", "Layer masks and clipping",
          uR"(A mask hides parts of its layer without erasing them, so you can bring them back at any time.
Add a mask from the mask button under the layer list or the Layer menu: Reveal All shows the whole layer, Hide All hides it, Reveal Selection shows only the selected area and Hide Selection hides it.
Click the mask's thumbnail to paint on the mask instead of the layer. On a mask, black hides, white shows and grey shows the layer partly; the Brush, the Eraser and the Gradient all work on it, and so do the filters, for soft or textured edges.
Mask On / Off shows the layer without its mask for a moment; Apply Mask makes the hiding permanent; Delete Mask throws the mask away; Invert Mask swaps what is hidden and shown. Select ▸ Select Mask Area turns the mask back into a selection.
## Clipping
Layer ▸ Create / Release Clipping Mask (Ctrl+Alt+G) clips a layer to the one below it: the clipped layer shows only where the layer below has pixels. Clip an adjustment layer to change one layer alone, or clip a photo into a text layer to fill the letters with it.)",
          {"mask", "hide", "reveal", "clip", "clipping", "black", "white"}),

      topic(
          "adjustments", "Adjustment layers",
          uR"(An adjustment layer changes the colours of everything visible below it, and leaves every pixel as it was: hide it, change its settings or delete it whenever you like. Clipped to the layer below, it changes that one layer only; inside a group, it changes only the layers of its group.
Add one from the adjustment button under the layer list or from the Adjust panel; its settings appear in the Properties panel.
• Levels: black point, white point and midtone gamma, and the output range, for the whole picture or for red, green or blue alone.
• Curves: a curve through points you drag, for the whole picture or one colour channel.
• Hue/Saturation: turn the hue, raise or lower saturation and lightness, or colorize the picture in one hue.
• Color Balance: push shadows, midtones and highlights toward or away from cyan, magenta and yellow, keeping the luminosity if you like.
• Vibrance: saturation that spares colours that are already strong, and plain saturation beside it.
• Black & White: a grey picture made from six colour sliders, optionally tinted.
• Photo Filter: a coloured filter over the lens, with its density.
• Gradient Map: the tones of the picture mapped onto a gradient, optionally reversed.
• Posterize: a given number of levels per channel.
• Threshold: pure black and white around one level.
• Brightness/Contrast: the two classic sliders.
• Exposure: exposure in stops, with offset and gamma correction.
• Invert: a negative of the picture; it has no settings. Every adjustment is non-destructive.)",
          {"levels", "curves", "hue", "saturation", "color balance", "vibrance", "black and white",
           "photo filter", "gradient map", "posterize", "threshold", "exposure", "brightness",
           "contrast", "invert", "non-destructive"}),

      topic(
          "selecting", "Selection tools",
          uR"(A selection limits painting, retouching, filters and fills to part of the picture; marching ants show its edge.
• Rectangle Select (M) and Ellipse Select (E): drag a rectangle or an oval.
• Lasso (L): draw around an area freehand.
• Polygon Lasso (P): click the corners; double-click, click the first point or press Return to finish.
• Magic Wand (W): click a colour; Tolerance sets how alike the colours must be.
• Quick Select (Q): brush over a subject and the on-device vision finds its edges.
• Select ▸ Select Subject selects the main subject of the photo, and Select ▸ Select Sky selects the sky; both run on this computer.
## Combining
Hold Shift while you drag or click to add to the selection, hold Alt to take away from it, and hold both to keep only where the two overlap. The options bar offers the same choices as buttons.
## Refining (Select menu)
Select All (Ctrl+A), Deselect (Ctrl+D) and Invert Selection (Ctrl+Shift+I); Feather… (Ctrl+Alt+F) softens the edge; Grow… and Shrink… move the edge out or in; Smooth… rounds it off; Border… keeps a band along the edge; Select Layer Shape and Select Mask Area make a selection from a layer's pixels or from its mask.)",
          {"select", "selection", "marquee", "lasso", "polygon", "magic wand", "tolerance",
           "quick select", "subject", "sky", "feather", "grow", "shrink", "vision", "ants"}),

      topic(
          "move-transform", "Move, transform, perspective, warp and crop",
          uR"(The Move tool (V) drags the current layer; text and shape layers stay editable as they move. With a selection, only the selected pixels move.
Edit ▸ Free Transform (Ctrl+T) puts handles around the layer: drag a corner or an edge to scale it (hold Shift to keep its proportions), drag outside the box to rotate it (hold Shift to snap to 15°), and drag inside it to move it.
Perspective moves each corner on its own, for a sign seen at an angle. Warp bends the layer with a mesh of 16 points that you drag one by one.
Press Return (or Apply in the options bar) to apply a transform and Escape (or Cancel) to drop it; nothing changes until you apply.
## Crop
The Crop tool (C): drag the area to keep, adjust its edges, then press Return or Apply. Image ▸ Crop to Selection crops to the selection's bounds. Image ▸ Image Size… (Ctrl+Alt+I) resizes the whole picture; Image ▸ Canvas Size… (Ctrl+Alt+C) adds or removes room around it. The Image menu also rotates the picture by quarter turns and flips it horizontally or vertically.)",
          {"move", "transform", "scale", "rotate", "perspective", "warp", "crop", "image size",
           "canvas size", "flip", "resize"}),

      topic(
          "painting", "Brush, eraser, smudge, gradient and paint bucket",
          uR"(The brushes paint with the brush engine Lumatel shares with its sibling painting program Ombrel: every built-in Ombrel brush is here. With a drawing tablet, pressure and tilt change the size and strength of each dab.
• Brush (B): paints in the first colour; hold Alt to paint in the second colour. The options bar sets the brush, its size, opacity and flow; [ and ] make it smaller and bigger.
• Eraser (X): erases pixels, or reveals the layer again on a mask.
• Smudge (U): pushes paint around like a fingertip.
• Gradient (G): drag to lay a gradient from the first colour to the second; linear, radial or reflected.
• Paint Bucket (D): click to fill similar connected colours; Tolerance sets how alike they must be.
• Eyedropper (I): click to pick a colour from the picture.
Edit ▸ Fill with Second Color (Ctrl+Backspace) fills the selection, or the whole layer, at once.
Painting needs a pixel layer or a mask: on a text, shape or fill layer, rasterize it first or add a new layer.)",
          {"brush", "paint", "eraser", "smudge", "gradient", "bucket", "fill", "eyedropper",
           "pressure", "tablet", "color"}),

      topic(
          "retouch", "Retouching: healing, clone, spot healing, red eye",
          uR"(The retouch tools repair a photo where it is; work on a duplicate layer if you want to compare.
• Clone Stamp (S): Alt-click a source, then paint to copy it somewhere else.
• Healing Brush (J): Alt-click a source, then paint: the texture is copied and the colours blend in seamlessly.
• Spot Healing (K): paint over a spot or blemish; the source is chosen for you.
• Red Eye (R): click a red pupil; the circle's size is the size of the fix. Image ▸ Auto Red Eye finds the eyes of every face and fixes them at once.
• Image ▸ Smooth Skin… finds the faces of the picture and smooths their skin while it keeps the eyes, brows and lips sharp.
To remove a larger object, select it and use Smart Fill instead. Every retouch tool respects the selection: with one, it changes only what lies inside it.)",
          {"heal", "healing", "clone", "stamp", "spot", "blemish", "red eye", "skin", "smooth",
           "portrait", "retouch", "face"}),

      topic("toning", "Dodge, burn, sponge, blur and sharpen brushes",
            uR"(The toning brushes change the pixels under the brush in place.
• Dodge (O) lightens the shadows, midtones or highlights you choose in the options bar; Exposure sets how strongly.
• Burn (N) darkens them in the same way.
• Sponge (Y) removes colour, or adds it when set to saturate.
• Blur Brush (F) softens detail.
• Sharpen Brush (A) crispens detail.
One stroke does not build up over itself: going over the same place again within a stroke changes nothing more, so lift the mouse and paint again for a stronger effect.)",
            {"dodge", "burn", "sponge", "blur", "sharpen", "lighten", "darken", "desaturate",
             "exposure"}),

      topic("smartfill", "Smart Fill (remove objects)",
            uR"(Smart Fill removes an object and fills the hole with what surrounds it.
1. Select the object with any selection tool, a little larger than the object itself, so its edge and shadow are inside.
2. Choose Image ▸ Smart Fill (remove selected object), or press Shift+Backspace.
Smart Fill works from the edge of the hole inward. For each spot still missing it looks for the best-matching patches of the picture nearby, copies them in, and blends overlapping patches together so no seam shows. Large holes are filled coarse to fine: first at a small size, then refined at the full size.
It does well on grass, sky, water, walls, sand and other textures, and on objects against a plain background. It does poorly on faces, text and straight lines that run through the hole, which it cannot know: retouch those with the Clone Stamp.)",
            {"content aware", "smart fill", "remove", "object", "inpaint", "erase object", "fill"}),

      topic(
          "filters", "Filters (with live preview)",
          uR"(Filters act on the current pixel layer, or on its mask while you paint on the mask, and only inside the selection when there is one. The filter's window shows a live preview on the canvas while you move its sliders; Apply keeps the result as one history step, Cancel leaves the picture as it was.
• Blur: Gaussian Blur, Box Blur, Lens (Disc) Blur, Motion Blur and Radial Zoom Blur.
• Sharpen: Unsharp Mask and Sharpen Detail.
• Noise: Median, Reduce Noise and Add Noise / Film Grain.
• Distort: Twirl, Pinch / Bulge, Vortex and Circle Splash.
• Stylize: Pixelate, Hexagon Pixelate, Crystallize, Pointillize, Find Edges, Ink Sketch, Comic, Bloom (Soft Glow) and Vignette.)",
          {"filter", "blur", "gaussian", "motion", "sharpen", "unsharp", "noise", "grain",
           "distort", "twirl", "pinch", "pixelate", "stylize", "edges", "vignette", "preview"}),

      topic(
          "text-shapes", "Text, shapes and fill layers",
          uR"(Text, shape and fill layers are drawn from their settings, so they stay sharp and editable until you rasterize them.
## Text (T)
Click the canvas with the Text tool to add a text layer, or click existing text to select it. The Properties panel edits the words, the font, size, colour, bold and italic, alignment, letter and line spacing, the wrapping width, the rotation and the position.
## Shapes (H)
Drag with the Shape tool to draw a shape layer: a rectangle, a rounded rectangle, an ellipse, a line, a polygon, a star or an arrow. The Properties panel sets its fill and stroke colours, the stroke width, the corner radius, the number of sides or points and the rotation.
## Fill layers
A fill layer covers the canvas with a solid colour, a linear or radial gradient, or a pattern (checker, stripes, dots or grid). Give it a mask or clip it to show it only where you want it.
## Layer effects (fx)
Every layer can carry four effects: a drop shadow, a stroke around its edge, an outer glow and a colour overlay. Open them with the fx button under the layer list; they follow the layer as it changes.)",
          {"text", "type", "font", "shape", "rectangle", "ellipse", "star", "arrow", "fill layer",
           "gradient", "pattern", "effects", "shadow", "stroke", "glow", "overlay", "fx"}),

      topic(
          "history", "Undo, History panel and snapshots",
          uR"(Edit ▸ Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z) step back and forward through up to 60 steps; very large pictures keep fewer, so the history fits in memory.
The History panel lists every step by name. Click a step to jump back to it; the steps after it stay until you make a new change.
Edit ▸ Take History Snapshot keeps the picture as it is now under a name of its own, so you can come back to it later even after many more steps.
One drag of a slider is one step, however long you drag, so a single undo takes back the whole change.
The history is not saved in the file: it starts afresh each time you open a picture.)",
          {"undo", "redo", "history", "snapshot", "step", "back"}),

      topic(
          "files", "Saving, opening, PSD and exporting",
          uR"(File ▸ Open… (Ctrl+O) opens JPEG, PNG, TIFF, HEIC, GIF and BMP pictures, layered PSD files, Lumatel documents and Ombrel documents.
## Save (keeps everything)
File ▸ Save (Ctrl+S) and Save As… (Ctrl+Shift+S) write a Lumatel document: every layer, mask, group, adjustment, text, shape and effect is kept losslessly and stays editable.
## Photoshop PSD
File ▸ Export Layered PSD… writes a PSD to open the picture in other editors: layers, groups, masks, clipping, blend modes, opacity and fill are written, with a merged picture for programs that read only that. Lumatel reads layered and flattened 8-bit RGB PSD files; ZIP-compressed PSD data is not read.
## Export
File ▸ Export (Ctrl+Shift+E) writes a flattened JPEG, PNG, TIFF or HEIC picture, at a quality you choose and a size from 5 % to 200 %, on a background you choose where the picture is transparent.
## Copy and paste
Edit ▸ Copy (Ctrl+C) copies the selected pixels of the current layer, and Copy Merged (Ctrl+Shift+C) copies what you see. Paste (Ctrl+V) adds the copied picture as a new layer, at the place it came from. File ▸ Place Picture as Layer… (Ctrl+Shift+P) adds a picture file as a new layer.)",
          {"save", "open", "psd", "photoshop", "export", "jpeg", "png", "tiff", "heic", "copy",
           "paste", "place", "file"}),

      topic(
          "autosave", "Autosave and crash recovery",
          uR"(While you work, Lumatel keeps recovery copies of the pictures you have changed, every 90 seconds by default. The copies live in the recovery folder, Lumatel/Autosave in your data folder, and are removed when you save or close the picture.
If Lumatel ends without closing a picture, the recovery window appears at the next start and lists the copies it found: open them to carry on, or move them to the trash. File ▸ Recover Autosaved Work… opens the recovery window again.)",
          {"autosave", "recover", "crash", "lost", "backup"}),

      topic("keys", "Keyboard shortcuts",
            uR"(## Tools (click the canvas first)
V Move · M Rectangle Select · E Ellipse Select · L Lasso · P Polygon Lasso · W Magic Wand · Q Quick Select · C Crop · B Brush · X Eraser · U Smudge · S Clone Stamp · J Healing Brush · K Spot Healing · R Red Eye · O Dodge · N Burn · Y Sponge · F Blur Brush · A Sharpen Brush · G Gradient · D Paint Bucket · T Text · H Shape · I Eyedropper · Space (hold) Hand · Z Zoom
## Canvas
Space (hold) pan · Return apply · Escape cancel or deselect · Backspace clear the selection · [ and ] smaller and bigger brush · = or + zoom in · - zoom out · 0 fit in window · 1 actual pixels · Ctrl+Alt+= and Ctrl+Alt+- canvas zoom · Ctrl+Alt+0 fit · Ctrl+Alt+1 actual pixels
## Menus
Ctrl+N New Picture · Ctrl+O Open · Ctrl+Shift+P Place Picture as Layer · Ctrl+W Close Picture · Ctrl+S Save · Ctrl+Shift+S Save As · Ctrl+Shift+E Export · Ctrl+Z Undo · Ctrl+Shift+Z Redo · Ctrl+X Cut · Ctrl+C Copy · Ctrl+Shift+C Copy Merged · Ctrl+V Paste as New Layer · Ctrl+Backspace Fill with Second Color · Shift+Backspace Smart Fill · Ctrl+T Free Transform · Ctrl+A Select All · Ctrl+D Deselect · Ctrl+Shift+I Invert Selection · Ctrl+Alt+F Feather · Ctrl+Alt+I Image Size · Ctrl+Alt+C Canvas Size · Ctrl+Shift+N New Layer · Ctrl+J Duplicate Layer · Ctrl+G Group Layer · Ctrl+Shift+G Ungroup · Ctrl+] and Ctrl+[ Move Layer Up and Down · Ctrl+Alt+G Clipping Mask · Ctrl+E Merge Down · Ctrl+Alt+Shift+E Stamp Visible · Ctrl++ and Ctrl+- interface zoom · Ctrl+0 Actual Size · Ctrl+? or F1 Help)",
            {"keyboard", "shortcut", "keys", "hotkey"}),

      topic(
          "privacy", "Privacy and what runs on your computer",
          uR"(Everything Lumatel does happens on your computer. Select Subject, Quick Select, Smooth Skin and Auto Red Eye use on-device vision: OpenCV's face detector and segmentation and dlib's landmark model, all running on this computer. Your photos are never uploaded anywhere, there is no account to sign in to, and nothing you do is tracked.)",
          {"privacy", "offline", "cloud", "internet", "upload", "vision", "ai"}),
  };
}

}  // namespace

// The one function here that can be reached from other source files, as topic() and makeTopics()
// sit in the unnamed namespace. It returns a reference to const, so a caller can read and keep the
// table without owning or copying it, and cannot alter what the next caller sees. Code that wants
// a filtered or sorted list takes a copy: QList shares its data until the copy is written to, and
// then the copy separates while the table stays as it was.
const QList<QaroHelpTopic>& topics() {
  // Built on the first call instead of at program start, so the literals are converted only once
  // help is asked for, and code that runs during static initialization can call topics() without
  // depending on the order of source files. C++ guarantees that the initialization of a local
  // static runs once even when several threads arrive together; the others wait until the list is
  // ready. If makeTopics() throws, the table counts as not built and the next call tries again.
  static const QList<QaroHelpTopic> table = makeTopics();
  // The reference, and pointers to single topics in the list, stay valid until static objects are
  // destroyed at program exit, since the const list is not resized or replaced after it is built.
  // Code that runs in the destructor of another static object must not count on the table still
  // being there.
  return table;
}

}  // namespace lumatel::LumatelHelp
