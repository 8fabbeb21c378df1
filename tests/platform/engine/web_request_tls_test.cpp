// TLS peers are verified: a certificate the client does not trust fails the request; the same
// server is reached once its certificate is the client's CA bundle.
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/engine/web_request.h"

#include "support/loopback_server.h"
#include "support/test_certificate.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(WebRequestTest, VerifiesTlsPeersAgainstTheCaBundle) {
    test::TestCertificate certificate;
    test::LoopbackServer server(certificate.CertificateFile(), certificate.KeyFile());
    server.Route("/secure", test::ServedResponse::Body("secret"));

    auto untrusted = WebRequest::Get(server.Url("/secure"));
    untrusted->Send();
    ASSERT_TRUE(test::StepUntil([&] { return untrusted->IsDone(); }));
    EXPECT_TRUE(untrusted->IsNetworkError());
    EXPECT_EQ(untrusted->Error().rfind("Unable to complete SSL connection", 0), 0u) << untrusted->Error();
    EXPECT_EQ(untrusted->Data(), "");

    WebClient::SetCaFile(certificate.CertificateFile().string());
    auto trusted = WebRequest::Get(server.Url("/secure"));
    trusted->Send();
    ASSERT_TRUE(test::StepUntil([&] { return trusted->IsDone(); }));
    EXPECT_EQ(trusted->Error(), "");
    EXPECT_EQ(trusted->ResponseCode(), 200);
    EXPECT_EQ(trusted->Data(), "secret");
}

} // namespace
} // namespace zemra
