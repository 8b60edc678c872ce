// What the image libraries say while a picture decodes. Qt's readers report success for
// pictures the JPEG library filled with grey after its data ran out, or that libtiff read
// without a tag whose data lay past the end of the file: they only log a warning. The decoder
// listens to those warnings (Qt's log for the JPEG and PNG libraries, libtiff's own handlers)
// and refuses a picture when one of them means data was lost.
#pragma once

#include <string_view>

namespace lumatel::imageio {

enum class MessageOrigin {
  qtLog,        // a message logged on the decoding thread, such as the JPEG or PNG library's
  tiffWarning,  // libtiff's warning handler
  tiffError,    // libtiff's error handler
};

// Whether a library message means the picture came out without some of the file's data
// (premature end, corrupt data, a read error, a damaged chunk the picture depends on),
// rather than a harmless note (an unknown tag or chunk, extra data after the picture).
bool meansLostData(MessageOrigin origin, std::string_view text);

// Hears, while it lives, every image library message on the calling thread. The hooks are
// installed once per process and pass every message on to the handlers that were there
// before; a message handler installed later must pass messages on in the same way. Image
// messages the logging rules switch off are still heard, and still not shown.
class ReaderMessageCheck {
 public:
  ReaderMessageCheck();
  ~ReaderMessageCheck();
  ReaderMessageCheck(const ReaderMessageCheck&) = delete;
  ReaderMessageCheck& operator=(const ReaderMessageCheck&) = delete;

  // True once a message that means lost data was heard.
  bool lostData() const { return lostData_; }

  // Called by the hooks with every message heard on this thread.
  void hear(MessageOrigin origin, std::string_view text);

 private:
  ReaderMessageCheck* outer_ = nullptr;
  bool lostData_ = false;
};

}  // namespace lumatel::imageio
