#pragma once
// Parsing JSON from outside the program (content, missions, settings, bindings,
// scripts) with a bound on nesting: a document nested deeper than any the game
// writes is refused while it is parsed, before anything can recurse over it (a
// copy, a dump or a destructor of a deep document would overflow the stack).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace propwash {

using Json = nlohmann::json;

/// The deepest nesting of arrays and objects any reader accepts. Content templates,
/// the deepest documents the game has, stay far below it.
inline constexpr int kMaxJsonDepth = 256;

struct JsonParseResult {
    std::optional<Json> json;  ///< the document, or nothing when `error` says why
    std::string error;         ///< "syntax error at byte 12: ...", "nested deeper than 256 levels at byte 900"
};

/// A key as a JSON pointer token: "~" and "/" escaped as "~0" and "~1".
std::string JsonPointerToken(std::string_view key);

/// A value as a message shows it: scalars as JSON (texts past 40 characters cut),
/// "an object" or "an array" for containers.
std::string ShownJson(const Json& value);

/// Parses `text`. `comments` allows // and /* */ comments (content files); `maxDepth`
/// bounds the nesting of arrays and objects.
[[nodiscard]] JsonParseResult ParseJson(std::string_view text, bool comments = true, int maxDepth = kMaxJsonDepth);

}  // namespace propwash
