#include "tests/server/GameClient.h"

#include <curl/curl.h>

#include <mutex>
#include <set>

namespace servertest {
namespace {

// curl may deliver one body in several pieces, so each is appended. Returning any other count than
// the one received would make curl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A null body makes a GET, while an empty one is still a POST. Each call has its own handle, so no
// connection is carried over to the next.
HttpReply Perform(int port, const std::string& path, const std::string* body, const std::vector<std::string>& headers) {
  HttpReply reply;
  CURL* curl = curl_easy_init();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for its timeouts, which is unsuitable when several threads make
  // calls.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_slist* list = nullptr;
  // A header name with nothing after the colon removes curl's own "Expect: 100-continue", so
  // larger bodies go out without waiting for an interim answer.
  list = curl_slist_append(list, "Expect:");
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  if (body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so the body must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  }
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  // With exceptions off, a body that does not parse gives a discarded value, which Code() turns
  // into "".
  reply.json = nlohmann::json::parse(reply.body, nullptr, false);
  return reply;
}

std::mutex gSentMutex;
std::set<std::string> gSent;

void RememberSent(const nlohmann::json& value) {
  if (!value.is_string()) return;
  const std::string text = value.get<std::string>();
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  // The npos test comes first because text of spaces alone has no ends to measure. "  Anna " trims
  // to 4 characters and is skipped; "Maria" has 5 and is kept.
  if (first == std::string::npos || last - first + 1 < 5) return;  // too short to find meaningfully
  std::lock_guard lock(gSentMutex);
  gSent.insert(text.substr(first, last - first + 1));
}

}  // namespace

std::vector<std::string> PersonalValuesSent() {
  std::lock_guard lock(gSentMutex);
  return {gSent.begin(), gSent.end()};
}

HttpReply HttpPost(int port, const std::string& path, const std::string& body, const std::vector<std::string>& headers) {
  return Perform(port, path, &body, headers);
}

HttpReply HttpGet(int port, const std::string& path) { return Perform(port, path, nullptr, {}); }

std::string HeaderLine(std::string_view name, std::string_view value) {
  return std::string(name) + ": " + std::string(value);
}

std::string Target(std::string_view operationPath) {
  return std::string(protocol::kBasePath) + std::string(operationPath);
}

std::string GameClient::Code(const HttpReply& reply) {
  if (!reply.json.is_object() || !reply.json.contains("resCode") || !reply.json["resCode"].is_string()) return "";
  return reply.json["resCode"].get<std::string>();
}

bool GameClient::Register(const std::string& deviceId) {
  RememberSent(deviceId);
  _uuid = deviceId;  // a first start sends the device's id; the server answers with its own
  const HttpReply reply = Call("/pop/base/logon");
  if (Code(reply) != "SUC-ERR") return false;
  // Reached only on success; after a refusal _uuid still holds the device id.
  _uuid = reply.json["resData"]["userUuid"].get<std::string>();
  return true;
}

namespace {
std::string BodyText(const std::string& uuid, const nlohmann::json& fields) {
  nlohmann::json body = {{"prd-code", "7"}, {"app-uuid", uuid}};
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    // Assignment replaces a default of the same key, so a test can send another app-uuid.
    body[it.key()] = it.value();
    if (it.key() == "userName" || it.key() == "userEmail" || it.key() == "cellPhoneNumber" || it.key() == "extInfo")
      RememberSent(it.value());
  }
  return body.dump();
}
}  // namespace

HttpReply GameClient::Call(const std::string& op, const nlohmann::json& fields, const std::string& key) const {
  namespace header = protocol::header;
  std::vector<std::string> headers = {HeaderLine(header::kContentType, header::kJsonContentType),
                                      HeaderLine(header::kProductCode, "marker-3")};
  if (_sendSign) headers.push_back(HeaderLine(header::kSignCount, _signCount));
  if (!key.empty()) headers.push_back(HeaderLine(header::kIdempotencyKey, key));
  headers.insert(headers.end(), _extraHeaders.begin(), _extraHeaders.end());
  return HttpPost(_port, Target(op), BodyText(_uuid, fields), headers);
}

// Repeats the header order of Call, so a header added there is needed here too. Building the text
// already records its personal values.
std::string GameClient::RequestText(const std::string& op, const nlohmann::json& fields, const std::string& key) const {
  namespace header = protocol::header;
  const std::string body = BodyText(_uuid, fields);
  std::string text = "POST " + Target(op) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                     HeaderLine(header::kContentType, header::kJsonContentType) + "\r\n" +
                     HeaderLine(header::kProductCode, "marker-3") + "\r\n";
  if (_sendSign) text += HeaderLine(header::kSignCount, _signCount) + "\r\n";
  if (!key.empty()) text += HeaderLine(header::kIdempotencyKey, key) + "\r\n";
  for (const auto& h : _extraHeaders) text += h + "\r\n";
  return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace servertest
