#ifndef BTNDIM_PLATFORM_STOP_REQUEST_H_
#define BTNDIM_PLATFORM_STOP_REQUEST_H_

namespace btndim {

// For its lifetime, turns the requests to end the program that come from outside (the terminal
// hung up, an interrupt, a kill) into a flag that the batch checks between two files, so a copy
// is never left half written. A request that was ignored when the program started stays
// ignored. Also makes an exceeded file-size limit a failed write instead of the end of the
// program. One at a time.
class StopRequest {
 public:
  StopRequest();
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;
  ~StopRequest();

  // True once a request to end came.
  [[nodiscard]] bool pending() const;

  // If a request came, ends the program the way that request would have ended it at once.
  void HonourIfPending() const;
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_STOP_REQUEST_H_
