// The program's one settings store: texts, numbers, Bools and data under string keys, kept in
// the user's settings file and announced key by key when they change.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

class QSettings;

namespace lumatel {

class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // The process's store: Qaro/Lumatel.conf in the user's configuration folder.
  static UserDefaults& standard();
  // Points the process's store at another settings file (tests give each run one of its own).
  static void useFile(const QString& path);
  // Puts `store` in the process store's place and hands back the store it replaces, alive and
  // still connected to whoever watches it, so that the caller can put it back later. The user's
  // store is made first when none was, so what comes back is never empty.
  static std::unique_ptr<UserDefaults> exchangeStandard(std::unique_ptr<UserDefaults> store);

  // A store over its own settings file.
  explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
  // A store that keeps its values in memory only and writes no file.
  static std::unique_ptr<UserDefaults> inMemory();
  ~UserDefaults() override;

  bool contains(const QString& key) const;
  // The text stored under the key; nothing when the key is missing or holds data.
  std::optional<QString> string(const QString& key) const;
  // The number stored under the key; 0 when the key is missing or its value is no number.
  double number(const QString& key) const;
  // True for a stored true or non-zero number; false when missing or anything else.
  bool boolValue(const QString& key) const;
  // The data stored under the key; nothing when the key is missing or holds another type.
  std::optional<QByteArray> data(const QString& key) const;

  // Each writer stores, saves the file and announces `changed(key)` when the stored value
  // differs from what was there; writing the same value again announces nothing.
  void setString(const QString& key, const QString& value);
  void setNumber(const QString& key, double value);
  void setBool(const QString& key, bool value);
  void setData(const QString& key, const QByteArray& value);
  void remove(const QString& key);

  // The value exactly as stored, for copying keys from one store to another; nothing when the
  // key is missing. setValue stores it like the typed writers do.
  std::optional<QVariant> value(const QString& key) const;
  void setValue(const QString& key, const QVariant& value);

 Q_SIGNALS:
  void changed(const QString& key);

 private:
  explicit UserDefaults(std::unique_ptr<QSettings> settings);
  // The stored value, invalid when missing: from the file's settings, or from memory.
  QVariant stored(const QString& key) const;
  void store(const QString& key, const QVariant& value);
  void save();

  // Null for a store in memory, which keeps its values in `memory_`.
  std::unique_ptr<QSettings> settings_;
  QVariantMap memory_;
  bool warnedUnwritable_ = false;
};

}  // namespace lumatel
