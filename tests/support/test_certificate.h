// A throwaway self-signed TLS certificate for 127.0.0.1 (EC P-256, valid for a day), written as PEM
// files into a temporary folder that goes away with the object. For TLS tests on loopback only.
#pragma once

#include "support/temp_dir.h"

#include <filesystem>

namespace zemra::test {

class TestCertificate {
public:
    TestCertificate();
    const std::filesystem::path &CertificateFile() const { return _certificate; }
    const std::filesystem::path &KeyFile() const { return _key; }

private:
    TempDir _dir;
    std::filesystem::path _certificate;
    std::filesystem::path _key;
};

} // namespace zemra::test
