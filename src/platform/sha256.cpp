/*
 * Computes SHA-256 through OpenSSL's EVP digest interface: the constructor makes and starts a
 * context, update() feeds it bytes, finalHex() ends it and spells the digest in lower-case hex,
 * and hex() does all three for one buffer.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

#include "platform/error.h"

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : ctx_(std::make_unique<Context>()) {
    ctx_->md = EVP_MD_CTX_new();
    if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr) != 1)
        throw AppError(AppError::Domain::file, QStringLiteral("SHA-256 is not available."));
}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, std::size_t size) {
    // Zero sizes are skipped, so a null pointer with no bytes never reaches OpenSSL.
    if (size > 0) EVP_DigestUpdate(ctx_->md, data, size);
}

QString Sha256::finalHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_->md, digest, &length);
    static const char* digits = "0123456789abcdef";
    QString out;
    out.reserve(static_cast<qsizetype>(length) * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte gives two digits, the high half first: 0x3c gives '3', then 'c'.
        out.append(QLatin1Char(digits[digest[i] >> 4]));
        out.append(QLatin1Char(digits[digest[i] & 0x0f]));
    }
    return out;
}

QString Sha256::hex(const void* data, std::size_t size) {
    Sha256 sha;
    sha.update(data, size);
    return sha.finalHex();
}
