// SPDX-FileCopyrightText: 2026 The stanag-overlay authors
// SPDX-License-Identifier: Apache-2.0

// Ports that are none, and outputs that would come back as the input.
#include "cli/address_check.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(AddressCheck, PortsAreFrom1To65535)
{
    for (char const* const good :
         {"udp://127.0.0.1:5000", "udp://@239.1.1.1:1", "srt://:65535?mode=listener", "rtsp://camera/live:99999",
          "rtsp://user:secret@camera:554/a", "udp://[ff02::1]:5000", "udp://[ff02::1]", "tcp://host", "clip:70000.ts",
          "-", "a/b.ts", "http://host:70000/a"}) {
        EXPECT_EQ(cli::addressFault(good), "") << good;
    }
    for (std::string const bad :
         {"udp://127.0.0.1:70000", "udp://127.0.0.1:65536?pkt_size=1316", "srt://:0", "tcp://host:port",
          "rtsp://user:secret@camera:-1/a", "udp://[ff02::1]:99999", "udp://h:", "udp://h:4294967297", "udp://h:1a"}) {
        EXPECT_EQ(cli::addressFault(bad), bad + ": give a port from 1 to 65535");
    }
}

std::string refusalOf(std::string const& output, std::string const& input)
{
    try {
        cli::refuseToFeedBack(output, input);
    } catch (std::runtime_error const& refusal) {
        return refusal.what();
    }
    return "";
}

struct Row {
    char const* output;
    char const* input;
};

TEST(AddressCheck, TheInputIsNoOutput)
{
    for (Row const& row :
         {Row{"udp://127.0.0.1:5000", "udp://127.0.0.1:5000"}, Row{"udp://localhost:5000?pkt_size=1316", "udp://:5000"},
          Row{"udp://127.0.0.1:5000", "udp://0.0.0.0:5000?timeout=1"},
          Row{"udp://239.1.1.1:5000", "udp://@239.1.1.1:5000?localaddr=10.0.0.7"},
          Row{"tcp://127.0.0.1:5000", "tcp://127.0.0.1:5000?listen"},
          Row{"srt://127.0.0.1:7000", "srt://127.0.0.1:7000"}}) {
        EXPECT_EQ(refusalOf(row.output, row.input),
                  std::string(row.output) + ": is the input itself; give another address for the output");
    }
}

TEST(AddressCheck, OtherOutputsAreTaken)
{
    for (Row const& row :
         {Row{"udp://127.0.0.1:5001", "udp://127.0.0.1:5000"}, Row{"udp://239.1.1.2:5000", "udp://239.1.1.1:5000"},
          Row{"srt://127.0.0.1:5000", "udp://127.0.0.1:5000"},
          Row{"srt://server:7000?streamid=publish:b", "srt://server:7000?streamid=read:a"},
          Row{"o.ts", "udp://127.0.0.1:5000"}, Row{"-", "-"}, Row{"udp://127.0.0.1:5000", "in.ts"}}) {
        EXPECT_EQ(refusalOf(row.output, row.input), "") << row.output;
    }
}

}  // namespace
