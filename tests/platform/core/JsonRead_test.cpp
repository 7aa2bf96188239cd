#include "platform/core/JsonRead.h"

#include <gtest/gtest.h>

#include <string>

namespace propwash {
namespace {

std::string Nested(int depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); }

TEST(JsonRead, NestingIsBoundedWhileParsing) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"arrays at the limit", Nested(kMaxJsonDepth, '[', ']'), true},
        {"arrays past the limit", Nested(kMaxJsonDepth + 1, '[', ']'), false},
        {"deep enough to overflow the stack on a copy", Nested(200000, '[', ']'), false},
        {"objects past the limit",
         [] {
             std::string s;
             for (int i = 0; i <= kMaxJsonDepth; ++i) s += "{\"k\":";
             s += "1";
             s += std::string(kMaxJsonDepth + 1, '}');
             return s;
         }(),
         false},
        {"an unclosed deep document", std::string(100000, '['), false},
    };
    for (const auto& c : cases) {
        auto r = ParseJson(c.text);
        EXPECT_EQ(r.json.has_value(), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_NE(r.error.find("nested deeper than 256 levels"), std::string::npos) << c.what;
        } else {
            Json copy = *r.json;  // a copy recurses: it must survive what was accepted
            EXPECT_EQ(copy, *r.json) << c.what;
        }
    }
}

TEST(JsonRead, SyntaxErrorsSayWhereAndCommentsAreAContentFilesChoice) {
    auto bad = ParseJson(R"({"a": 1,, "b": 2})");
    ASSERT_FALSE(bad.json);
    EXPECT_NE(bad.error.find("syntax error at byte 9"), std::string::npos) << bad.error;

    const std::string commented = "{\n  // the mass\n  \"mass\": 3.5 /* kg */\n}";
    auto content = ParseJson(commented, /*comments=*/true);
    ASSERT_TRUE(content.json) << content.error;
    EXPECT_EQ((*content.json)["mass"], 3.5);
    EXPECT_FALSE(ParseJson(commented, /*comments=*/false).json);

    EXPECT_FALSE(ParseJson("").json);
    EXPECT_FALSE(ParseJson("{} trailing").json);
    auto huge = ParseJson("[-1e400]");  // past a double's range: never an infinity
    ASSERT_FALSE(huge.json);
    EXPECT_NE(huge.error.find("number overflow parsing '-1e400'"), std::string::npos) << huge.error;
}

}  // namespace
}  // namespace propwash
