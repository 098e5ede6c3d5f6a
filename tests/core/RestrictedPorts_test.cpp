// The ports a page fetch refuses, against the services they belong to.
#include "core/RestrictedPorts.h"

#include <gtest/gtest.h>

namespace {

struct PortCase
{
    int port;
    bool restricted;
};

void PrintTo(const PortCase &c, std::ostream *out)
{
    *out << c.port;
}

class RestrictedPortCases : public testing::TestWithParam<PortCase>
{
};

TEST_P(RestrictedPortCases, RefusesOnlyTheListedServices)
{
    EXPECT_EQ(IsRestrictedPort(GetParam().port), GetParam().restricted);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, RestrictedPortCases,
    testing::Values(
        // Mail, shell, names, file sharing, directory, chat, the display server: refused.
        PortCase { 1, true }, PortCase { 22, true }, PortCase { 23, true }, PortCase { 25, true },
        PortCase { 53, true }, PortCase { 110, true }, PortCase { 143, true },
        PortCase { 389, true }, PortCase { 465, true }, PortCase { 587, true },
        PortCase { 993, true }, PortCase { 995, true }, PortCase { 2049, true },
        PortCase { 6000, true }, PortCase { 6667, true }, PortCase { 10080, true },
        // Web servers, proxies and development servers, and the neighbours of listed ports.
        PortCase { 24, false }, PortCase { 26, false }, PortCase { 80, false },
        PortCase { 443, false }, PortCase { 3000, false }, PortCase { 3128, false },
        PortCase { 8080, false }, PortCase { 10079, false }, PortCase { 10081, false },
        PortCase { 65535, false }));

} // namespace
