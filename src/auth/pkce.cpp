/*
 * Produces the random text a sign-in needs and hashes it. make_pkce draws a verifier and then
 * derives the challenge from its encoded text, both ending in the same encoder; the comparison
 * stands apart, and nothing here keeps state.
 */
#include "auth/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <vector>

namespace keldo {

namespace {

std::string base64url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

}  // namespace

// The word count rounds up: 5 bytes take (5 + 3) / 4 = 2 words, and the 3 spare bytes stay out of
// the copy.
std::string random_base64url(std::size_t bytes) {
    // Whole 32-bit words from the system source, cut to length.
    std::vector<quint32> words((bytes + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray raw(reinterpret_cast<const char*>(words.data()),
                         static_cast<qsizetype>(bytes));
    return base64url(raw);
}

std::string pkce_challenge(std::string_view verifier) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(verifier.data(), static_cast<qsizetype>(verifier.size())),
        QCryptographicHash::Sha256);
    return base64url(digest);
}

Pkce make_pkce() {
    Pkce pkce;
    pkce.verifier = random_base64url(64);
    pkce.challenge = pkce_challenge(pkce.verifier);
    return pkce;
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // OR keeps a differing bit once it is set: 'a' ^ 'b' is 3, and no later equal pair clears
        // it.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace keldo
