/*
 * Judges server addresses from their text alone, without resolving names or opening a connection.
 * IsAllowedBase runs IsAllowed first and then adds the rules for a base; IsAllowed takes the
 * scheme and the host out of the text and compares them. The helpers signal a part they cannot
 * find with an empty result, which the checks turn into a refusal.
 */
#include "game/net/ServerUrl.h"

#include <cctype>

#include "protocol/Protocol.h"

namespace ServerUrl {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for a negative char other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The scheme ("http", "https", lower case), or empty when the text does not start with one.
std::string SchemeOf(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  for (char c : url.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  return Lower(url.substr(0, colon));
}

// The authority (user info, host, port) of an absolute URL.
std::string_view AuthorityOf(std::string_view url) {
  const auto start = url.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = url.substr(start + 3);
  const auto end = rest.find_first_of("/?#");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

bool IsOctet(std::string_view part) {
  if (part.empty() || part.size() > 3) return false;
  int value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 255;
}

bool HasControlOrSpace(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // As a signed char, a byte above 0x7F would be negative and count as a control character.
    if (u <= 0x20 || u == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::string HostOf(std::string_view url) {
  std::string_view authority = AuthorityOf(url);
  // User info ends at the last '@' of the authority: "http://127.0.0.1@example.com/" goes to
  // example.com, and so does the check.
  const auto at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  // Brackets come before the port split because an IPv6 address holds colons itself: "[::1]:8080"
  // gives "::1".
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return {};
    return Lower(authority.substr(1, close - 1));
  }
  const auto colon = authority.find(':');
  return Lower(colon == std::string_view::npos ? authority : authority.substr(0, colon));
}

bool IsLoopbackHost(std::string_view host) {
  const std::string h = Lower(host);
  if (h == "localhost" || h == "::1" || h == "0:0:0:0:0:0:0:1") return true;
  // 127.0.0.0/8 as a dotted quad.
  std::string_view rest = h;
  // The fourth round takes all that is left, so "127.0.0.1.5" fails on "1.5", while "127.1" fails
  // in the second round for want of a dot.
  for (int i = 0; i < 4; ++i) {
    const auto dot = rest.find('.');
    const std::string_view part = i < 3 ? rest.substr(0, dot) : rest;
    if (!IsOctet(part)) return false;
    if (i == 0 && part != "127") return false;
    if (i < 3) {
      if (dot == std::string_view::npos) return false;
      rest.remove_prefix(dot + 1);
    }
  }
  return true;
}

bool IsAllowed(std::string_view url, std::string* why) {
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (url.empty()) return refuse("no URL");
  if (HasControlOrSpace(url)) return refuse("the URL holds spaces or control characters");
  const std::string scheme = SchemeOf(url);
  if (scheme != "http" && scheme != "https") return refuse("only http and https URLs are used");
  const std::string host = HostOf(url);
  if (host.empty()) return refuse("the URL names no host");
  if (scheme == "http" && !IsLoopbackHost(host))
    return refuse("plain http is only used for a server on this machine (" + host +
                  " is not a loopback address); use https");
  return true;
}

bool IsAllowedBase(std::string_view url, std::string* why) {
  if (!IsAllowed(url, why)) return false;
  // This precedes the ending test, which a query ending in the base path would otherwise satisfy.
  if (url.find_first_of("?#") != std::string_view::npos) {
    if (why) *why = "a base URL cannot carry a query or a fragment";
    return false;
  }
  const std::string_view suffix = protocol::kBasePath;
  // The size comparison comes first: the unsigned subtraction would wrap for a shorter URL and
  // substr would throw.
  if (url.size() < suffix.size() || url.substr(url.size() - suffix.size()) != suffix) {
    if (why) *why = "the base URL's path must end in " + std::string(suffix);
    return false;
  }
  return true;
}

}  // namespace ServerUrl
