/*
 * Keeps keyed settings either in a QSettings file or, when settings_ is null, in the memory_ map.
 * The typed setters all pass through store, which skips unchanged values, writes, syncs the file
 * and then emits changed. The typed getters all start from stored and convert leniently, because a
 * file may return text where a number or Bool was written. One process-wide store is created on
 * first use and can be replaced by another file or another store.
 */
#include "platform/foundation/UserDefaults.h"

#include <QDebug>
#include <QSettings>
#include <utility>

namespace lumatel {

namespace {

std::unique_ptr<UserDefaults>& standardStore() {
  static std::unique_ptr<UserDefaults> store;
  return store;
}

// A stored value read back from the file may come as text ("true", "1.5") rather than as the
// type it was written with, so numbers and Bools are read from either form.
std::optional<double> numberOf(const QVariant& value) {
  // Bytes are never read as a number, even when they spell one.
  if (!value.isValid() || value.typeId() == QMetaType::QByteArray) return std::nullopt;
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1.0 : 0.0;
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? std::optional<double>(number) : std::nullopt;
}

}  // namespace

UserDefaults& UserDefaults::standard() {
  auto& store = standardStore();
  // Also runs after exchangeStandard has put in a null store: the next call then opens the user's
  // own settings again.
  if (!store) {
    store.reset(new UserDefaults(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, "Qaro", "Lumatel")));
  }
  return *store;
}

// The previous store is destroyed here, so references obtained earlier from standard() must not be
// used afterwards.
void UserDefaults::useFile(const QString& path) { standardStore().reset(new UserDefaults(path)); }

std::unique_ptr<UserDefaults> UserDefaults::exchangeStandard(std::unique_ptr<UserDefaults> store) {
  // Creates the store if there is none yet, so the caller gets a real store back to restore later,
  // not null.
  standard();
  return std::exchange(standardStore(), std::move(store));
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

std::unique_ptr<UserDefaults> UserDefaults::inMemory() {
  // The null settings pointer is what selects memory_ in every read and write.
  return std::unique_ptr<UserDefaults>(new UserDefaults(std::unique_ptr<QSettings>()));
}

UserDefaults::~UserDefaults() = default;

QVariant UserDefaults::stored(const QString& key) const {
  return settings_ ? settings_->value(key) : memory_.value(key);
}

bool UserDefaults::contains(const QString& key) const {
  return settings_ ? settings_->contains(key) : memory_.contains(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const {
  const QVariant value = stored(key);
  if (!value.isValid() || value.typeId() == QMetaType::QByteArray) return std::nullopt;
  // QVariant would turn a list of one item into that item's text, so lists are refused outright.
  if (value.typeId() == QMetaType::QStringList) return std::nullopt;
  return value.toString();
}

// A missing key and a value that is no number both read as 0; contains tells a missing key apart.
double UserDefaults::number(const QString& key) const { return numberOf(stored(key)).value_or(0); }

bool UserDefaults::boolValue(const QString& key) const {
  const QVariant value = stored(key);
  // These words do not convert to a number, so they are matched first. Other text goes on to
  // numberOf: "1" gives true, "0" and "false" give false.
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed().toLower();
    if (text == "true" || text == "yes") return true;
  }
  const auto number = numberOf(value);
  return number && *number != 0;
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const {
  const QVariant value = stored(key);
  // Strict, unlike the other getters: text is not converted to bytes.
  if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
  return value.toByteArray();
}

void UserDefaults::setString(const QString& key, const QString& value) { store(key, value); }
void UserDefaults::setNumber(const QString& key, double value) { store(key, value); }
void UserDefaults::setBool(const QString& key, bool value) { store(key, value); }
void UserDefaults::setData(const QString& key, const QByteArray& value) { store(key, value); }

void UserDefaults::remove(const QString& key) {
  // Removing an absent key neither touches the file nor emits changed.
  if (!contains(key)) return;
  if (settings_) {
    settings_->remove(key);
  } else {
    memory_.remove(key);
  }
  save();
  Q_EMIT changed(key);
}

std::optional<QVariant> UserDefaults::value(const QString& key) const {
  // Tells a missing key from one that holds an invalid QVariant.
  if (!contains(key)) return std::nullopt;
  return stored(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) { store(key, value); }

void UserDefaults::store(const QString& key, const QVariant& value) {
  const QVariant old = stored(key);
  // Compared as stored: a value read back from the file as text equals the same value written
  // again with its own type.
  const bool same = old.isValid() && old.typeId() == value.typeId() && old == value;
  // The text "1.5" matches the number 1.5, and "true" matches the Bool true, so neither is
  // rewritten or announced. Bytes are left out, so that bytes replacing equal text are stored and
  // data() can find them.
  const bool sameText = old.isValid() && old.typeId() == QMetaType::QString &&
                        value.typeId() != QMetaType::QByteArray &&
                        old.toString() == value.toString();
  if (same || sameText) return;
  if (settings_) {
    settings_->setValue(key, value);
  } else {
    memory_.insert(key, value);
  }
  // Saved before the signal, so a directly connected listener that reads the key already gets the
  // new value.
  save();
  Q_EMIT changed(key);
}

void UserDefaults::save() {
  if (!settings_) return;
  // Writes pending changes at once; the status checked next then reflects this attempt.
  settings_->sync();
  // The value stays in memory for this session when the file cannot be written.
  if (settings_->status() != QSettings::NoError && !warnedUnwritable_) {
    // One warning per store, however many later writes fail.
    warnedUnwritable_ = true;
    qWarning("Lumatel: the settings file %s cannot be written; changes last until you quit.",
             qPrintable(settings_->fileName()));
  }
}

}  // namespace lumatel
