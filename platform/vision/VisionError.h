// The error of a vision request that could not run: its what() says why, for the user.
#pragma once

#include "platform/foundation/LumatelError.h"

namespace lumatel {

class VisionRequestError : public LumatelError {
 public:
  using LumatelError::LumatelError;
};

}  // namespace lumatel
