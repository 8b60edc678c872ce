// System panels for tests of the model: each panel gives the next answer of its script (a
// panel without one left answers as if cancelled) and every request is kept for checking.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/model/Panels.h"

namespace lumatel {

class ScriptedPanels : public Panels {
 public:
  struct CloseQuestion {
    std::string message;
    std::string informativeText;
  };

  std::deque<std::vector<std::filesystem::path>> openAnswers;
  std::deque<std::optional<std::filesystem::path>> saveAnswers;
  std::deque<CloseAnswer> closeAnswers;

  std::vector<OpenPanelRequest> openRequests;
  std::vector<SavePanelRequest> saveRequests;
  std::vector<CloseQuestion> closeQuestions;

  std::vector<std::filesystem::path> openPanel(const OpenPanelRequest& request) override {
    openRequests.push_back(request);
    return next(openAnswers, {});
  }
  std::optional<std::filesystem::path> savePanel(const SavePanelRequest& request) override {
    saveRequests.push_back(request);
    return next(saveAnswers, std::nullopt);
  }
  CloseAnswer askBeforeClosing(const std::string& message,
                               const std::string& informativeText) override {
    closeQuestions.push_back({message, informativeText});
    return next(closeAnswers, CloseAnswer::cancel);
  }

 private:
  template <class Answer>
  static Answer next(std::deque<Answer>& script, std::type_identity_t<Answer> cancelled) {
    if (script.empty()) return cancelled;
    Answer answer = std::move(script.front());
    script.pop_front();
    return answer;
  }
};

}  // namespace lumatel
