// The program's one settings store: texts, numbers, Bools and data under string keys, kept in
// the user's settings file and announced key by key when they change.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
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

  // A store over its own settings file.
  explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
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

 Q_SIGNALS:
  void changed(const QString& key);

 private:
  explicit UserDefaults(std::unique_ptr<QSettings> settings);
  void store(const QString& key, const QVariant& value);
  void save();

  std::unique_ptr<QSettings> settings_;
  bool warnedUnwritable_ = false;
};

}  // namespace lumatel
