#pragma once
// Talks to a running server the way the game does: POST, JSON body with hyphenated keys, the
// "ref-sign-count" and "ref-prdt-code" headers, through real curl.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Protocol.h"

namespace servertest {

struct HttpReply {
  long status = 0;  // 0 when no answer came
  std::string body;
  nlohmann::json json;  // discarded when the body is not JSON
};

// "Name: value", a header line as curl takes it.
std::string HeaderLine(std::string_view name, std::string_view value);
// The request path of an operation path ("/pop/award/action"): under the base path.
std::string Target(std::string_view operationPath);

HttpReply HttpPost(int port, const std::string& path, const std::string& body,
                   const std::vector<std::string>& headers);
HttpReply HttpGet(int port, const std::string& path);

// Every name, e-mail, phone number, payment text and device id a GameClient of this test
// process has sent, so that the server's logs can be searched for each of them.
std::vector<std::string> PersonalValuesSent();

class GameClient {
 public:
  explicit GameClient(int port, std::string signCount = "group-7") : _port(port), _signCount(std::move(signCount)) {}

  // "/pop/base/logon" with the device id; keeps the server's uuid.
  bool Register(const std::string& deviceId = "device-id-1");
  // One operation ("/pop/award/action"); `fields` are added to prd-code and app-uuid (and may
  // replace them). With `key`, the request carries it as its Idempotency-Key.
  HttpReply Call(const std::string& op, const nlohmann::json& fields = nlohmann::json::object(),
                 const std::string& key = "") const;
  // The same request as raw HTTP/1.1 text, for a test that sends it on a socket of its own.
  std::string RequestText(const std::string& op, const nlohmann::json& fields, const std::string& key) const;
  // The answer's resCode, or "" when there is none.
  static std::string Code(const HttpReply& reply);

  const std::string& uuid() const { return _uuid; }
  void set_uuid(std::string uuid) { _uuid = std::move(uuid); }
  void set_port(int port) { _port = port; }
  void set_signCount(std::string sign) { _signCount = std::move(sign); }
  void set_sendSignCount(bool send) { _sendSign = send; }
  // Headers sent with every later call, after the game's own.
  void set_extraHeaders(std::vector<std::string> headers) { _extraHeaders = std::move(headers); }

 private:
  int _port;
  std::string _signCount;
  bool _sendSign = true;
  std::vector<std::string> _extraHeaders;
  std::string _uuid;
};

}  // namespace servertest
