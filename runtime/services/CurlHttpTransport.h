#pragma once
// HTTP exchanges over libcurl's multi interface: many at once, moved along without blocking.
#include <cstddef>
#include <memory>

#include "runtime/services/HttpTransport.h"

namespace runtime {

struct CurlHttpOptions {
  // An answer (headers and body together) larger than this is cut off and reported as
  // OtherError, so a broken or hostile server cannot fill the memory.
  std::size_t maxResponseBytes = 1u << 20;  // 1 MiB
};

class CurlHttpTransport final : public HttpTransport {
public:
  explicit CurlHttpTransport(const CurlHttpOptions& options = {});
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  void Start(HttpExchangeId id, HttpRequest request) override;
  void Collect(std::vector<HttpFinished>& finished) override;
  void Wait(double maxSeconds) override;
  std::size_t InFlight() const override;

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace runtime
