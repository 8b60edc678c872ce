#include <gtest/gtest.h>

#include "engine/io/DocumentFileError.h"

namespace lumatel {
namespace {

TEST(DocumentFileErrorTest, MessagesNameTheFileAndTheDamagedPart) {
  struct Case {
    LumatelError error;
    const char* message;
  };
  const Case cases[] = {
      {LumatelFileError::damaged("tile 7 data"),
       "The Lumatel document is damaged (tile 7 data). Try File → Recover Autosaved Work."},
      {LumatelFileError::notLumatelFile(), "This file is not an Lumatel document."},
      {LumatelFileError::tooLarge(),
       "This picture is larger than Lumatel can open (30,000 × 30,000 pixels)."},
      {OmbrelFileError::damaged("manifest"),
       "The Ombrel document is damaged (manifest). Try File → Recover Autosaved Work."},
      {OmbrelFileError::notOmbrelFile(), "This file is not an Ombrel document."},
      {OmbrelFileError::tooLarge(),
       "The canvas in this file is larger than Ombrel can open (30,000 × 30,000 pixels)."},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.error.what(), c.message);
  EXPECT_EQ(LumatelFileError::damaged("manifest size").detail(), "manifest size");
  EXPECT_EQ(OmbrelFileError::tooLarge().kind(), OmbrelFileError::Kind::tooLarge);
}

}  // namespace
}  // namespace lumatel
