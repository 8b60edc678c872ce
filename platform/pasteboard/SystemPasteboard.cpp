#include "platform/pasteboard/SystemPasteboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace lumatel {

namespace {

QClipboard* clipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::clipboard();
}

QString mimeType(std::string_view type) {
  return QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
}

// The item this program last put on the clipboard; the clipboard deletes it once another
// item replaces it.
QPointer<QMimeData>& offeredItem() {
  static QPointer<QMimeData> item;
  return item;
}

}  // namespace

void SystemPasteboard::clear() {
  if (QClipboard* board = clipboard()) board->clear();
}

void SystemPasteboard::setData(std::string_view type, std::span<const std::uint8_t> data) {
  QClipboard* board = clipboard();
  if (!board) return;
  auto item = std::make_unique<QMimeData>();
  // Only what this program offered is carried over: another program's item is replaced whole.
  const QMimeData* shown = board->mimeData();
  if (shown && shown == offeredItem().data()) {
    for (const QString& format : shown->formats()) item->setData(format, shown->data(format));
  }
  item->setData(mimeType(type), QByteArray(reinterpret_cast<const char*>(data.data()),
                                           static_cast<qsizetype>(data.size())));
  offeredItem() = item.get();
  board->setMimeData(item.release());
}

std::optional<Pasteboard::Bytes> SystemPasteboard::data(std::string_view type) const {
  QClipboard* board = clipboard();
  if (!board) return std::nullopt;
  const QMimeData* item = board->mimeData();
  const QString format = mimeType(type);
  if (!item || !item->hasFormat(format)) return std::nullopt;
  const QByteArray bytes = item->data(format);
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace lumatel
