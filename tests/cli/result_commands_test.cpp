#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "cli/cli_command.h"

namespace tessaro::cli {
namespace {

struct DecodeRun {
    int code;
    std::vector<nlohmann::json> objects;
    std::string err;
};

DecodeRun Decode(std::vector<std::string> args) {
    args.insert(args.begin(), "decode");
    std::ostringstream out, err;
    DecodeRun run{RunCli(args, out, err), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        run.objects.push_back(nlohmann::json::parse(line));
    }
    return run;
}

TEST(DecodeCommand, OneObjectPerLineWithHeaderAndValues) {
    const DecodeRun run =
        Decode({"F;51;0;2;1;0;231.4;230.9;-;50.0;", "F;55;1;2;500;1.00M;>199.9M;512;"});
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.objects.size(), 2u);
    EXPECT_TRUE(run.err.empty());

    const auto& volt = run.objects[0];
    EXPECT_EQ(volt["code"], "51");
    EXPECT_EQ(volt["record"], "TFunct_VOLT");
    EXPECT_EQ(volt["formatError"], false);
    EXPECT_EQ(volt["Status"], 1);
    EXPECT_EQ(volt["System"], 1);
    EXPECT_EQ(volt["Mode"], 0);
    ASSERT_EQ(volt["values"].size(), 4u);
    EXPECT_EQ(volt["values"][2],
              (nlohmann::json{{"index", 2}, {"name", "Unpe"}, {"value", "-"}, {"unit", "V"}}));

    const auto& iso = run.objects[1];
    EXPECT_EQ(iso["record"], "TFunct_ISO");
    EXPECT_EQ(iso["Mode"], 10);
    EXPECT_EQ(iso["SubMode"], 0);
    EXPECT_EQ(iso["values"][0]["index"], 1);
    EXPECT_EQ(iso["values"][0]["value"], ">199.9");
    EXPECT_EQ(iso["values"][0]["unit"], "M#S258");
}

TEST(DecodeCommand, ProtocolVersionChangesTheRcdSlots) {
    const std::string line =
        "F;54;3;0;30m;AC;50;20ms;22ms;40ms;41ms;8ms;9ms;150ms;155ms;21m;22m;1.1;";
    auto slotOf = [](const nlohmann::json& object, const std::string& value) {
        for (const auto& entry : object["values"]) {
            if (entry["value"] == value) return entry["index"].get<int>();
        }
        return -1;
    };
    const DecodeRun first = Decode({line});
    const DecodeRun second = Decode({"--protver", "2", line});
    ASSERT_EQ(first.code, 0);
    ASSERT_EQ(second.code, 0);
    EXPECT_EQ(slotOf(first.objects[0], "8"), 6);    // field 12
    EXPECT_EQ(slotOf(second.objects[0], "8"), 10);  // field 12 with protocol 2
}

TEST(DecodeCommand, UnknownFunctionsWarnOnStderr) {
    const DecodeRun run = Decode({"F;99;1;2;"});
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.objects.size(), 1u);
    EXPECT_EQ(run.objects[0]["code"], "99");
    EXPECT_TRUE(run.objects[0]["record"].is_null());
    EXPECT_EQ(run.objects[0]["formatError"], true);
    EXPECT_NE(run.err.find("warning"), std::string::npos);
}

TEST(DecodeCommand, BadArguments) {
    EXPECT_EQ(Decode({}).code, 2);
    EXPECT_EQ(Decode({"--protver"}).code, 2);
    EXPECT_EQ(Decode({"--protver", "x", "F;51;"}).code, 2);
}

}  // namespace
}  // namespace tessaro::cli
