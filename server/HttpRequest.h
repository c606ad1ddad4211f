#pragma once
// One HTTP/1.x request read off a connection, and the answer written back. The reader is strict
// about framing (the body length must be certain: one Content-Length, no chunked bodies) and
// lenient about the rest, the way a server behind a proxy should be.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace server::http {

struct Header {
  std::string name;  // in lower case
  std::string value;  // without surrounding blanks
};

struct Request {
  std::string method;
  std::string target;  // as sent, with any query
  std::string path;    // the target without its query
  int minorVersion = 1;  // HTTP/1.0 or HTTP/1.1
  std::vector<Header> headers;
  std::string body;
  bool keepAlive = true;  // what the client asked for

  // The first value of a header, empty when absent. `lowerName` in lower case.
  std::string_view Find(std::string_view lowerName) const;
};

struct Limits {
  std::size_t maxHead = 16 * 1024;  // request line and headers
  std::size_t maxBody = 64 * 1024;
};

enum class ParseState { NeedMore, Complete, Error };

struct ParseResult {
  ParseState state = ParseState::NeedMore;
  // Complete: the bytes the request took. NeedMore with the head read: the bytes the whole
  // request will take, so the reader can wait for them without parsing again.
  std::size_t size = 0;
  bool headRead = false;
  bool expectContinue = false;  // the client waits for "100 Continue" before sending the body
  int status = 0;               // Error: the status to answer with (400, 413, 417, 431, 501, 505)
  std::string message;          // Error: what was wrong, for the answer's text
};

// Reads one request from the start of `data`. On Complete, `out` holds it.
ParseResult ParseRequest(std::string_view data, const Limits& limits, Request& out);

// The status line and headers of an answer, then the body.
void WriteResponse(std::string& out, int status, std::string_view contentType, std::string_view body,
                   bool keepAlive, int minorVersion);

std::string_view ReasonPhrase(int status);

}  // namespace server::http
