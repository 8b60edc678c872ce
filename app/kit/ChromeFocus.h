// The chrome's keyboard rule, as on the Mac, where a control never becomes the first responder
// by a click: buttons, sliders, pop-up menus, tab bars and scroll areas take the keyboard by Tab
// only, never by a click or the wheel, so the canvas keeps its one-key shortcuts. Text entry
// (line edits, text editors, spin boxes, editable combo boxes) and lists keep their focus
// rules, and so does any widget of ours that sets its own.
#pragma once

class QWidget;

namespace lumatel::Kit {

// A line edit, a text editor, a spin box or an editable combo box.
bool isTextEntry(const QWidget* widget);

// Takes the click and wheel focus from a standard control that is no text entry; the kit's
// style applies it to every widget it polishes.
void applyChromeFocus(QWidget* widget);

}  // namespace lumatel::Kit
