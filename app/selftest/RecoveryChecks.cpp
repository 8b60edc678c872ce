// The recovery group: a changed, never-saved session's copy written to the recovery folder,
// listed, restored as the same picture marked unsaved, shown with its preview and layer count,
// and gone from the list once discarded. The runner's isolation puts the recovery folder in the
// run's own temporary folder, so the user's copies are never seen or touched.
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "app/model/DocSession.h"
#include "app/model/Recovery.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"

namespace lumatel::LumatelSelfTest {
namespace {

std::optional<Recovery::Item> listed(const Uuid& id) {
  for (Recovery::Item& item : Recovery::pending({})) {
    if (item.id == id) return std::move(item);
  }
  return std::nullopt;
}

}  // namespace

void recovery(STest& t) {
  const std::shared_ptr<LumatelDocument> sample = sampleDoc();
  DocSession session(sample, "Crash test", std::nullopt, Uuid::random(), true);

  Recovery::write(session, true);
  const std::optional<Recovery::Item> item = listed(session.id());
  t.check(item.has_value(), "An autosave copy is written in the background folder");

  if (item) {
    bool exact = false;
    try {
      const DocSessionPtr restored = Recovery::restore(*item);
      exact = restored && restored->doc()->fingerprint() == sample->fingerprint() &&
              restored->isDirty();
    } catch (const std::exception&) {
      exact = false;
    }
    t.check(exact, "Recover reopens it exactly, marked unsaved");
    t.check(item->thumbnail().has_value() &&
                item->info.layers == static_cast<std::int64_t>(sample->allLayers().size()),
            "Recovery list shows a preview, size and layer count");
  }

  Recovery::discard(session.id(), false);
  t.check(!listed(session.id()), "After saving / closing the copy is removed");
}

}  // namespace lumatel::LumatelSelfTest
