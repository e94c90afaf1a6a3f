#pragma once

// The client's certificates on disk, in the user's configuration folder (~/.config/korva/opc by default):
//   own/certificate.der      the client's application certificate, made on first use (RSA 2048, SHA-256, 5 years)
//   own/private/key.pem      its private key, readable by the user only
//   trusted/<thumbprint>.der server certificates (or their issuers) the plant's IT trusts
//   rejected/<thumbprint>.der server certificates refused, kept so that they can be trusted by their thumbprint
// Folders are made readable by the user only.

#include "UaCrypto.h"

#include <optional>

namespace korva::opc::ua {

class CertificateStore
{
public:
    // The folder of the user's configuration; KORVA_OPC_PKI overrides it.
    static std::string defaultFolder();
    explicit CertificateStore(std::string folder = defaultFolder());

    const std::string &folder() const { return m_folder; }

    struct Own
    {
        crypto::Certificate certificate;
        crypto::PrivateKey key;
    };
    // The client's certificate and key, made now when there are none. Error when the folder cannot be written, the
    // two do not belong together or the certificate has expired.
    Own own() const;
    // The application uri the client's certificate names, and so the one its sessions give.
    static std::string applicationUri();

    std::vector<crypto::Certificate> trusted() const;
    std::vector<crypto::Certificate> rejected() const;
    void trust(const crypto::Certificate &certificate) const;
    // The rejected certificate whose thumbprint starts with this text (hexadecimal, at least 8 digits).
    std::optional<crypto::Certificate> findRejected(std::string_view thumbprint) const;
    // Removes the trusted or rejected certificate(s) of that thumbprint (prefix as above); how many went.
    int remove(std::string_view thumbprint) const;

    // Checks a server's certificate before any secret goes its way: valid now, trusted, naming the host it was
    // reached at. Error (BadCertificateTimeInvalid, BadCertificateUntrusted, BadCertificateHostNameInvalid) with a
    // message naming its thumbprint otherwise; an untrusted one is kept in rejected/.
    void checkServer(const crypto::Certificate &certificate, const std::string &host) const;

private:
    std::vector<crypto::Certificate> load(const char *subfolder) const;
    void save(const char *subfolder, const crypto::Certificate &certificate) const;

    std::string m_folder;
};

} // namespace korva::opc::ua
