/*
 * Fixes the exact texts users see when a Lumatel, Ombrel or Photoshop file cannot be opened, and
 * the kind and detail that code can query. The three error types share the base LumatelError,
 * which carries the message.
 */
#include <gtest/gtest.h>

#include "engine/io/DocumentFileError.h"
#include "engine/io/PSDError.h"

namespace lumatel {
namespace {

TEST(DocumentFileErrorTest, MessagesNameTheFileAndTheDamagedPart) {
  struct Case {
    // Held by value, each error is cut down to its LumatelError part, so the finished message has
    // to be stored there; a text built by an override in the derived class would be lost.
    LumatelError error;
    const char* message;
  };
  const Case cases[] = {
      {LumatelFileError::damaged("tile 7 data"),
       "The Lumatel document is damaged (tile 7 data). Try File → Recover Autosaved Work."},
      {LumatelFileError::notLumatelFile(), "This file is not a Lumatel document."},
      {LumatelFileError::tooLarge(),
       "This picture is larger than Lumatel can open (30,000 × 30,000 pixels)."},
      {OmbrelFileError::damaged("manifest"),
       "The Ombrel document is damaged (manifest). Try File → Recover Autosaved Work."},
      {OmbrelFileError::notOmbrelFile(), "This file is not an Ombrel document."},
      {OmbrelFileError::tooLarge(),
       "The canvas in this file is larger than Ombrel can open (30,000 × 30,000 pixels)."},
      // A Photoshop file is read by Lumatel and was never autosaved, so nothing is advised.
      {PSDFile::PSDError::unsupported("ZIP-compressed layers"),
       "This Photoshop file uses a feature Lumatel can't read (ZIP-compressed layers)."},
      {PSDFile::PSDError::damaged("layer record"),
       "This Photoshop file is damaged (layer record)."},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.error.what(), c.message);
  // Kind and detail belong to the derived types, so they are asked of the errors themselves and
  // not of the table's copies.
  EXPECT_EQ(LumatelFileError::damaged("manifest size").detail(), "manifest size");
  EXPECT_EQ(OmbrelFileError::tooLarge().kind(), OmbrelFileError::Kind::tooLarge);
  EXPECT_EQ(PSDFile::PSDError::damaged("channels").kind(), PSDFile::PSDError::Kind::damaged);
}

}  // namespace
}  // namespace lumatel
