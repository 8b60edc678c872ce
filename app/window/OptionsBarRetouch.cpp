// The options of the eight retouch brushes: size and hardness for all, the exposure or
// strength of the tone and filter brushes, the tone range of dodge and burn, the sponge's mode,
// and whether the source brushes have their source.
#include <QColor>
#include <QComboBox>

#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"
#include "app/model/LumatelModel.h"
#include "app/window/OptionBindings.h"
#include "app/window/OptionsBar.h"

namespace lumatel {
namespace {

const QColor kSystemOrange(255, 149, 0);

// The retouch entry of the tool current now, if it has one.
const RetouchSettings* currentEntry(const LumatelModel& model) {
  const std::optional<RetouchKind> kind = retouchKind(model.tool());
  if (!kind) return nullptr;
  const auto found = model.retouch().find(std::string(rawValue(*kind)));
  return found == model.retouch().end() ? nullptr : &found->second;
}

// Changes the entry under `key` in place; nothing without one.
void editEntry(LumatelModel& model, const std::string& key,
               const std::function<void(RetouchSettings&)>& edit) {
  if (!model.retouch().contains(key)) return;
  model.updateRetouch([&](LumatelModel::RetouchTable& entries) { edit(entries.at(key)); });
}

// The source status: a text in orange until the source brushes have a source, then in the
// accent colour.
class SourceStatus : public LookText {
 public:
  SourceStatus() : LookText(QString(), qaFont(11, FontWeight::bold), &Look::accent) {
    setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  void show(bool sourceSet) {
    if (sourceSet_ == sourceSet && !shownText().isEmpty()) return;
    sourceSet_ = sourceSet;
    setShownText(sourceSet ? QStringLiteral("Source set \u2713")
                           : QStringLiteral("Alt-click a source first"));
    update();
  }
  bool isSourceSet() const { return sourceSet_; }

 protected:
  QColor textColor() const override { return sourceSet_ ? LookText::textColor() : kSystemOrange; }

 private:
  bool sourceSet_ = false;
};

}  // namespace

std::vector<QWidget*> OptionsBar::retouchContent() {
  const Tool tool = model_.tool();
  std::vector<QWidget*> items = {
      num(QStringLiteral("Size"), retouchBinding(&RetouchSettings::size), {2, 400}, 110, "%.0f",
          QStringLiteral("px")),
      num(QStringLiteral("Hardness"), percent(retouchBinding(&RetouchSettings::hardness)), {0, 100},
          70, "%.0f", QStringLiteral("%"))};
  const bool tone = tool == Tool::dodge || tool == Tool::burn;
  if (tone || tool == Tool::sponge || tool == Tool::blur || tool == Tool::sharpen) {
    items.push_back(num(tone ? QStringLiteral("Exposure") : QStringLiteral("Strength"),
                        percent(retouchBinding(&RetouchSettings::strength)), {1, 100}, 80, "%.0f",
                        QStringLiteral("%")));
  }
  if (tone) {
    // The range of the tool current at each read and write; midtones without an entry.
    items.push_back(choice(
        {QStringLiteral("Shadows"), QStringLiteral("Midtones"), QStringLiteral("Highlights")},
        {[this] {
           const RetouchSettings* entry = currentEntry(model_);
           return int(entry ? entry->range : ToneRange::midtones);
         },
         [this](const int& index) {
           const std::optional<RetouchKind> kind = retouchKind(model_.tool());
           if (!kind) return;
           editEntry(model_, std::string(rawValue(*kind)), [index](RetouchSettings& entry) {
             entry.range = static_cast<ToneRange>(index);
           });
         }},
        110));
  }
  if (tool == Tool::sponge) {
    // Always the sponge's own entry, whatever tool is current.
    static const std::string sponge(rawValue(RetouchKind::sponge));
    items.push_back(choice({QStringLiteral("Remove color"), QStringLiteral("Add color")},
                           {[this] {
                              const auto found = model_.retouch().find(sponge);
                              return found != model_.retouch().end() && found->second.saturate ? 1
                                                                                               : 0;
                            },
                            [this](const int& index) {
                              editEntry(model_, sponge, [index](RetouchSettings& entry) {
                                entry.saturate = index == 1;
                              });
                            }},
                           130));
  }
  if (tool == Tool::clone || tool == Tool::heal) {
    // The canvas sets the source without announcing it: every sync looks again.
    auto* status = new SourceStatus;
    status->setObjectName("sourceStatus");
    bindShown<SourceStatus>(
        status, [this](SourceStatus* shown) { shown->show(model_.cloneSource().has_value()); });
    items.push_back(status);
  }
  return items;
}

}  // namespace lumatel
