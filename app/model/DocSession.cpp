/*
 * Starts a session's change counts from its document and announces renames.
 */
#include "app/model/DocSession.h"

#include <utility>

namespace lumatel {

// `doc` must not be null: the counts, declared before `doc_`, are read before it is moved.
DocSession::DocSession(std::shared_ptr<LumatelDocument> doc, std::string name,
                       std::optional<std::filesystem::path> url, Uuid id, bool dirty)
    : fileURL(std::move(url)),
      savedChange(dirty ? -1 : doc->changeCount()),
      autosavedChange(doc->changeCount()),
      id_(id),
      doc_(std::move(doc)),
      name_(std::move(name)) {}

void DocSession::setName(std::string name) {
  name_ = std::move(name);
  // Emitted last, so slots read the new name.
  Q_EMIT nameChanged();
}

}  // namespace lumatel
