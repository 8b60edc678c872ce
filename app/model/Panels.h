// The system panels the model asks the user through: choosing files to open, choosing where to
// save, and the question before closing a changed picture. The window installs the real ones;
// tests install a scripted stand-in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumatel {

// One kind of file a panel offers: its name for the type menu and its extensions (lower case,
// without a dot).
struct FileType {
  std::string name;
  std::vector<std::string> extensions;

  friend bool operator==(const FileType&, const FileType&) = default;
};

struct OpenPanelRequest {
  std::vector<FileType> types;
  std::string message;
  bool multipleFiles = true;
};

struct SavePanelRequest {
  FileType type;
  std::string proposedName;  // a file name with its extension
  std::string message;       // may be empty
};

// The three answers to "Save changes to …?", in the order the buttons stand.
enum class CloseAnswer { save, cancel, dontSave };

class Panels {
 public:
  virtual ~Panels() = default;

  // The chosen files in the panel's order; empty when the user cancelled.
  virtual std::vector<std::filesystem::path> openPanel(const OpenPanelRequest& request) = 0;
  // The chosen file; none when the user cancelled.
  virtual std::optional<std::filesystem::path> savePanel(const SavePanelRequest& request) = 0;
  // A modal question with the buttons Save (the default), Cancel and Don't Save.
  virtual CloseAnswer askBeforeClosing(const std::string& message,
                                       const std::string& informativeText) = 0;
};

}  // namespace lumatel
