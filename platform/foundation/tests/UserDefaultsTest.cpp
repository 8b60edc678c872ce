/*
 * Checks the settings store over a file, in memory and as the process-wide store. A test usually
 * writes through one store and opens a second one on the same path, which shows what really
 * reached the file. ChangeLog records the announced keys, so silence on an unchanged value can be
 * tested as well as an announcement. Tests of the process-wide store first point it at their own
 * temporary file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

// The keys a store announces, in order.
struct ChangeLog {
  // The connection holds `this`, so a log must not be copied or moved and must be alive whenever
  // the store announces a change.
  explicit ChangeLog(UserDefaults& store) {
    QObject::connect(&store, &UserDefaults::changed,
                     [this](const QString& key) { keys.push_back(key); });
  }
  std::vector<QString> keys;
};

class UserDefaultsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture and with it a new folder, so no settings carry over between
  // tests.
  QString path() const { return folder.filePath("settings.conf"); }
  QTemporaryDir folder;
};

TEST_F(UserDefaultsTest, ReadsEachTypeAndFallsBackForMissingOrMistypedValues) {
  UserDefaults store(path());
  store.setString("text", "hello");
  store.setNumber("number", 1.25);
  store.setBool("flag", true);
  // The length is given because the first byte is zero, which would otherwise end the text at
  // once.
  store.setData("data", QByteArray("\x00\x01{}", 4));

  struct Case {
    const char* key;
    std::optional<QString> text;
    double number;
    bool flag;
    std::optional<QByteArray> data;
  };
  // Numbers and Bools can be read as text and as each other: 1.25 is also "1.25" and true, and
  // true is also "true" and 1. Plain text gives 0 and false, and data is readable only as data.
  const Case cases[] = {
      {"text", QString("hello"), 0, false, std::nullopt},
      {"number", QString("1.25"), 1.25, true, std::nullopt},
      {"flag", QString("true"), 1, true, std::nullopt},
      {"data", std::nullopt, 0, false, QByteArray("\x00\x01{}", 4)},
      {"missing", std::nullopt, 0, false, std::nullopt},
  };
  // Once as written and once read back from the file, where types come back as text.
  for (int pass = 0; pass < 2; ++pass) {
    // Opened while `store` is still alive; it sees the values because each writer saves the file
    // before returning.
    UserDefaults reread(path());
    const UserDefaults& subject = pass == 0 ? store : reread;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (pass == 0 ? " in memory" : " from the file"));
      EXPECT_EQ(subject.string(c.key), c.text);
      EXPECT_EQ(subject.number(c.key), c.number);
      EXPECT_EQ(subject.boolValue(c.key), c.flag);
      EXPECT_EQ(subject.data(c.key), c.data);
    }
  }
}

TEST_F(UserDefaultsTest, AnnouncesOnlyChanges) {
  UserDefaults store(path());
  ChangeLog log(store);
  store.setString("qaro.theme", "graphite");
  store.setString("qaro.theme", "graphite");
  store.setNumber("qaro.zoom", 1.1);
  store.setNumber("qaro.zoom", 1.1);
  store.remove("absent");
  store.remove("qaro.zoom");
  // The zoom key appears twice, once for being set and once for being removed. The repeated writes
  // and the removal of an absent key add nothing.
  EXPECT_EQ(log.keys, (std::vector<QString>{"qaro.theme", "qaro.zoom", "qaro.zoom"}));

  // A value read back from the file as text is the same value written again.
  UserDefaults reread(path());
  ChangeLog rereadLog(reread);
  reread.setString("qaro.theme", "graphite");
  EXPECT_TRUE(rereadLog.keys.empty());
}

TEST_F(UserDefaultsTest, AnUnwritableFileKeepsTheValueForTheSession) {
  // A plain file takes the place of the folder, so no settings file can be created beneath it.
  const QString blocked = folder.filePath("not-a-folder");
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  UserDefaults store(blocked + "/settings.conf");
  store.setString("qaro.lt.tool", "brush");
  EXPECT_EQ(store.string("qaro.lt.tool"), QString("brush"));
}

TEST_F(UserDefaultsTest, TheStandardStoreCanBePointedAtAFile) {
  UserDefaults::useFile(path());
  UserDefaults::standard().setString("qaro.lt.tool", "lasso");
  // A separate store reads the path, so the value must have gone to the file and not just stayed
  // in the process's store.
  EXPECT_EQ(UserDefaults(path()).string("qaro.lt.tool"), QString("lasso"));
}

TEST_F(UserDefaultsTest, AStoreInMemoryKeepsItsValuesAndWritesNothing) {
  const auto store = UserDefaults::inMemory();
  ChangeLog log(*store);
  store->setString("qaro.theme", "rose-gold");
  store->setNumber("qaro.zoom", 1.15);
  store->setNumber("qaro.zoom", 1.15);
  store->remove("qaro.zoom");
  EXPECT_EQ(store->string("qaro.theme"), QString("rose-gold"));
  EXPECT_FALSE(store->contains("qaro.zoom"));
  // The same sequence as for a store with a file: memory changes nothing about what is announced.
  EXPECT_EQ(log.keys, (std::vector<QString>{"qaro.theme", "qaro.zoom", "qaro.zoom"}));
}

TEST_F(UserDefaultsTest, ValuesCopyBetweenStoresWithTheirTypes) {
  UserDefaults source(path());
  source.setData("qaro.lt.prefs", QByteArray("{\"a\":1}"));
  source.setNumber("qaro.zoom", 1.25);
  // The copy is made from a store that read the file, not from the one that still holds the
  // original types.
  UserDefaults reread(path());
  const auto copy = UserDefaults::inMemory();
  for (const char* key : {"qaro.lt.prefs", "qaro.zoom", "qaro.theme"}) {
    // The theme key was never written, so value() gives nothing and the copy gets no empty entry
    // for it.
    if (const auto value = reread.value(key)) copy->setValue(key, *value);
  }
  EXPECT_EQ(copy->data("qaro.lt.prefs"), QByteArray("{\"a\":1}"));
  EXPECT_EQ(copy->number("qaro.zoom"), 1.25);
  EXPECT_FALSE(copy->contains("qaro.theme"));
  EXPECT_FALSE(copy->value("qaro.theme").has_value());
}

TEST_F(UserDefaultsTest, AnExchangedStoreComesBackWithItsConnections) {
  UserDefaults::useFile(path());
  // The log is tied to this store object, not to whichever store is the standard one later.
  ChangeLog log(UserDefaults::standard());
  // `user` now owns the replaced store and keeps it alive, along with its connection to the log.
  std::unique_ptr<UserDefaults> user = UserDefaults::exchangeStandard(UserDefaults::inMemory());
  UserDefaults::standard().setString("qaro.theme", "lavender-pearl");
  EXPECT_FALSE(UserDefaults(path()).contains("qaro.theme"));
  EXPECT_TRUE(log.keys.empty());

  // The returned in-memory store is not kept, so it is destroyed here and its theme value goes
  // with it.
  UserDefaults::exchangeStandard(std::move(user));
  EXPECT_FALSE(UserDefaults::standard().contains("qaro.theme"));
  UserDefaults::standard().setString("qaro.theme", "rose-gold");
  // Only the write made after the return is logged; the one made to the in-memory store never
  // reached this log.
  EXPECT_EQ(log.keys, (std::vector<QString>{"qaro.theme"}));
}

}  // namespace
}  // namespace lumatel
