#pragma once
// Which server addresses the game talks to. Every request carries the player's id, and the
// withdrawal request the player's account details, so they travel only over HTTPS, except to a
// server on this very machine (a loopback host), which is how a local server is run.
#include <string>
#include <string_view>

namespace ServerUrl {

// The host part of an absolute http(s) URL, lower case, without brackets, user info or port;
// empty when the URL has none.
std::string HostOf(std::string_view url);
// "localhost", 127.x.x.x or ::1.
bool IsLoopbackHost(std::string_view host);
// An absolute URL the game may send to: https://..., or http://... to a loopback host. Otherwise
// false, with the reason in *why.
bool IsAllowed(std::string_view url, std::string* why);
// A base URL for the game's server: allowed as above, with no query or fragment (the operation
// paths are appended to it) and a path that ends in protocol::kBasePath.
bool IsAllowedBase(std::string_view url, std::string* why);

}  // namespace ServerUrl
