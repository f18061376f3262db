#pragma once

// The terminal client run as a program against the fake server: a fixture with a folder of
// its own for each run.

#include "CliProcess.h"
#include "FakeHotlineConnection.h"
#include "FakeHotlineServer.h"

#include "engine/HLProtocol.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kobtest {

inline std::string Complemented(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = char(~static_cast<unsigned char>(c));
    return out;
}

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CliRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        char pattern[] = "/tmp/kobaltrine-cli-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }

    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // A client run in a folder of its own, not started yet.
    std::unique_ptr<CliProcess> Make(std::vector<std::string> args,
                                     CliProcess::Environment env = {})
    {
        return std::make_unique<CliProcess>(root / ("run" + std::to_string(runs++)),
                                            std::move(args), std::move(env));
    }

    std::unique_ptr<CliProcess> Run(std::vector<std::string> args, CliProcess::Environment env = {})
    {
        auto process = Make(std::move(args), std::move(env));
        EXPECT_TRUE(process->Start());
        return process;
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }

    // Takes the client in and logs it in by the script.
    std::unique_ptr<FakeHotlineConnection> LogIn(
        const FakeHotlineConnection::LoginScript& script = {},
        FakeHotlineConnection::LoginSeen* seen = nullptr)
    {
        auto client = server.Accept();
        if (!client || !client->AcceptHandshake()) return nullptr;
        auto served = client->ServeLogin(script);
        if (!served) return nullptr;
        if (seen) *seen = *served;
        return client;
    }

    FakeHotlineServer server;
    std::filesystem::path root;
    int runs = 0;
};

}  // namespace kobtest
