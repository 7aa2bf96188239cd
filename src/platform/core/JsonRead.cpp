#include "platform/core/JsonRead.h"

#include "platform/core/Text.h"

namespace propwash {
namespace {

/// Builds the document through nlohmann's own DOM builder, refusing to open an array
/// or object past the depth limit. Returning false from an event stops the parse.
class DepthLimitedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    DepthLimitedBuilder(Json& root, int maxDepth) : dom_(root, /*allow_exceptions=*/false), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return Open() && dom_.start_object(n); }
    bool key(string_t& v) { return dom_.key(v); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Open() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        error_ = Cat("syntax error at byte ", position, ": ", e.what());
        return false;
    }

    const std::string& error() const { return error_; }

private:
    bool Open() {
        if (++depth_ <= maxDepth_) return true;
        error_ = Cat("nested deeper than ", maxDepth_, " levels");
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int maxDepth_;
    int depth_ = 0;
    std::string error_;
};

}  // namespace

std::string JsonPointerToken(std::string_view key) {
    std::string token;
    token.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            token += "~0";
        else if (c == '/')
            token += "~1";
        else
            token += c;
    }
    return token;
}

std::string ShownJson(const Json& value) {
    if (value.is_object()) return "an object";
    if (value.is_array()) return "an array";
    std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

JsonParseResult ParseJson(std::string_view text, bool comments, int maxDepth) {
    JsonParseResult r;
    Json root;
    DepthLimitedBuilder builder(root, maxDepth);
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                              /*strict=*/true, comments);
    if (!ok || root.is_discarded()) {
        r.error = builder.error().empty() ? std::string("syntax error") : builder.error();
        return r;
    }
    r.json = std::move(root);
    return r;
}

}  // namespace propwash
