// The start screen, shown centred in the canvas well while no picture is open: the badge, the
// product's name and line, three ways to begin (a new picture, opening files, help) and the
// hint that a picture dropped here opens. It is the canvas host's child, so a drop over it
// reaches the canvas's own drop handling.
#pragma once

#include <QWidget>

#include "app/kit/KitShadow.h"

namespace lumatel {

class ChromeButton;
class LumatelModel;

// It paints the shadows of its badge and buttons itself, over whatever the canvas shows below.
class EmptyState : public QWidget, public KitSurface {
  Q_OBJECT

 public:
  explicit EmptyState(LumatelModel& model, QWidget* parent = nullptr);

  static QString tagline() {
    return QStringLiteral("Layered photo editing, compositing and retouching");
  }
  static QString dropHint() {
    return QStringLiteral(
        "Drop a photo here to open it. Opens JPEG, PNG, TIFF, HEIC, Photoshop PSD and Qaro "
        "documents.");
  }

  ChromeButton* newPictureButton() const { return newPicture_; }
  ChromeButton* openButton() const { return open_; }
  ChromeButton* helpButton() const { return help_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChromeButton* newPicture_;
  ChromeButton* open_;
  ChromeButton* help_;
};

}  // namespace lumatel
