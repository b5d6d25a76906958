#pragma once

#include <QString>
#include <cstddef>
#include <memory>
#include <string>

// Incremental SHA-256 over OpenSSL's EVP interface. Digests are lower-case hex.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    // Ends the digest; the object cannot be updated afterwards.
    QString finalHex();

    static QString hex(const void* data, std::size_t size);

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};
