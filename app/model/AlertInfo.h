// One alert waiting to be shown: a title naming what failed and a message saying why. Every
// alert has an identifier of its own, so two alerts with the same texts are still two alerts.
#pragma once

#include <string>

#include "platform/foundation/Uuid.h"

namespace lumatel {

struct AlertInfo {
  Uuid id = Uuid::random();
  std::string title;
  std::string message;

  AlertInfo(std::string alertTitle, std::string alertMessage)
      : title(std::move(alertTitle)), message(std::move(alertMessage)) {}

  friend bool operator==(const AlertInfo&, const AlertInfo&) = default;
};

}  // namespace lumatel
