#ifndef BTNDIM_PLATFORM_STOP_REQUEST_H_
#define BTNDIM_PLATFORM_STOP_REQUEST_H_

namespace btndim {

// For its lifetime, holds back the requests to end the program that come from outside (the
// terminal hung up, an interrupt, a kill) while the program works, so a copy is never left half
// written; a wait (a full terminal, the key) ends at once when one comes, and the run looks
// for one between two files. A request that was ignored when the program started stays
// ignored. Also makes an exceeded file-size limit a failed write instead of the end of the
// program. One at a time.
class StopRequest {
 public:
  StopRequest();
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;
  ~StopRequest();

  // True once a request to end came, now or while the program worked.
  [[nodiscard]] bool pending() const;

  // If a request came, ends the program the way that request would have ended it at once.
  void HonourIfPending() const;

  // The console went away (KeyWait::kConsoleGone): ends the program as a hang-up would have,
  // whether or not the system's own hang-up signal has come yet, unless hang-ups are not ours
  // (ignored or blocked when the program started). Windows: returns, since a closed console
  // sends its own request, which HonourIfPending() takes.
  void HonourHangUp() const;
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_STOP_REQUEST_H_
