/*
 * Asks the user for files and for the fate of a changed picture, and hands plain values back to
 * the caller. The three panels run modally with exec(), so a call returns when its dialog has
 * ended, and giving up has its own result: an empty list, nullopt or CloseAnswer::cancel. The file
 * panels turn the request's types into the dialog's filters through nameFilters().
 */
#include "app/window/WindowPanels.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumatel {
namespace {

// Gives "*.png *.jpg" for "png" and "jpg"; the extensions come without their dot.
QString patterns(const std::vector<std::string>& extensions) {
  QStringList globs;
  for (const std::string& extension : extensions) {
    globs << QStringLiteral("*.") + QString::fromStdString(extension);
  }
  return globs.join(u' ');
}

std::filesystem::path toPath(const QString& file) {
  return std::filesystem::path(file.toStdString());
}

}  // namespace

CloseQuestion::CloseQuestion(const QString& message, const QString& informativeText,
                             QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(message);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(message, this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setWordWrap(true);
  layout->addWidget(title);
  auto* detail = new QLabel(informativeText, this);
  detail->setWordWrap(true);
  layout->addWidget(detail);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const std::pair<const char*, CloseAnswer> answers[] = {{"Save", CloseAnswer::save},
                                                         {"Cancel", CloseAnswer::cancel},
                                                         {"Don't Save", CloseAnswer::dontSave}};
  for (const auto& [text, answer] : answers) {
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take Return from Save.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, answer = answer] {
      // Stored before accept() or reject(), which end exec() and let the caller read answer().
      answer_ = answer;
      if (answer == CloseAnswer::cancel) {
        reject();
      } else {
        accept();
      }
    });
    // The enum's value is the index, so CloseAnswer must keep its values within 0 to 2.
    buttons_[static_cast<int>(answer)] = button;
    row->addWidget(button);
  }
  // Needs the loop above to have filled buttons_.
  button(CloseAnswer::save)->setDefault(true);
  layout->addLayout(row);
  // Escape and the close button reject: the answer stays Cancel.
}

QPushButton* CloseQuestion::button(CloseAnswer answer) const {
  return buttons_[static_cast<int>(answer)];
}

QStringList WindowPanels::nameFilters(const std::vector<FileType>& types) {
  QStringList filters;
  // With one type a combined entry would only repeat it. For one type with png and another with
  // jpg and jpeg it reads "All supported files (*.png *.jpg *.jpeg)".
  if (types.size() > 1) {
    std::vector<std::string> every;
    for (const FileType& type : types) {
      every.insert(every.end(), type.extensions.begin(), type.extensions.end());
    }
    filters << QStringLiteral("All supported files (") + patterns(every) + u')';
  }
  for (const FileType& type : types) {
    filters << QString::fromStdString(type.name) + QStringLiteral(" (") +
                   patterns(type.extensions) + u')';
  }
  return filters;
}

std::vector<std::filesystem::path> WindowPanels::openPanel(const OpenPanelRequest& request) {
  QFileDialog dialog(window_, QString::fromStdString(request.message));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.multipleFiles ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
  dialog.setNameFilters(nameFilters(request.types));
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::filesystem::path> files;
  for (const QString& file : dialog.selectedFiles()) files.push_back(toPath(file));
  return files;
}

std::optional<std::filesystem::path> WindowPanels::savePanel(const SavePanelRequest& request) {
  const QString title =
      request.message.empty() ? QStringLiteral("Save") : QString::fromStdString(request.message);
  QFileDialog dialog(window_, title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(nameFilters({request.type}));
  // The dialog adds this to a name typed without a suffix: with jpg as the first extension,
  // "photo" comes back as "photo.jpg".
  if (!request.type.extensions.empty()) {
    dialog.setDefaultSuffix(QString::fromStdString(request.type.extensions.front()));
  }
  dialog.selectFile(QString::fromStdString(request.proposedName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return toPath(dialog.selectedFiles().front());
}

CloseAnswer WindowPanels::askBeforeClosing(const std::string& message,
                                           const std::string& informativeText) {
  CloseQuestion question(QString::fromStdString(message), QString::fromStdString(informativeText),
                         window_);
  // The result of exec() cannot tell Save from Don't Save, as both accept, so the answer is read
  // from the question itself; it starts as Cancel and changes only on a button.
  question.exec();
  return question.answer();
}

}  // namespace lumatel
