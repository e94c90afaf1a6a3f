#include "UaCertificates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>

namespace korva::opc::ua {

namespace {

constexpr int kKeyBits = 2048;
constexpr int kValidDays = 5 * 365;
constexpr size_t kMinimumPrefix = 8;
constexpr auto kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kPrivateFolder = kPrivate | QFileDevice::ExeOwner;

QString path(const std::string &folder, const QString &relative)
{
    return QDir(QString::fromStdString(folder)).filePath(relative);
}

void makeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kPrivateFolder))
        throw Error(status::BadCertificateInvalid, "cannot make the folder " + folder.toStdString());
}

std::optional<std::string> readFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = in.readAll();
    return bytes.toStdString();
}

void writeFile(const QString &file, std::string_view bytes, QFileDevice::Permissions permissions)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(permissions)
        || out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !out.commit())
        throw Error(status::BadCertificateInvalid, "cannot write " + file.toStdString());
}

std::string upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return result;
}

std::string date(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate).toStdString();
}

} // namespace

std::string CertificateStore::defaultFolder()
{
    const QString chosen = qEnvironmentVariable("KORVA_OPC_PKI");
    if (!chosen.isEmpty())
        return chosen.toStdString();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("korva/opc"))
        .toStdString();
}

CertificateStore::CertificateStore(std::string folder)
    : m_folder(std::move(folder))
{ }

std::string CertificateStore::applicationUri()
{
    return "urn:" + QSysInfo::machineHostName().toStdString() + ":korva:opc-client";
}

CertificateStore::Own CertificateStore::own() const
{
    const QString certificateFile = path(m_folder, QStringLiteral("own/certificate.der"));
    const QString keyFile = path(m_folder, QStringLiteral("own/private/key.pem"));
    makeFolder(path(m_folder, QStringLiteral("own/private")));
    makeFolder(path(m_folder, QString()));
    QFile::setPermissions(path(m_folder, QStringLiteral("own")), kPrivateFolder);
    // The station and korva-opc may both start at once: one makes the pair, the other reads it.
    QLockFile lock(path(m_folder, QStringLiteral("own/.lock")));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(10000))
        throw Error(status::BadCertificateInvalid, "the client's certificate folder is locked: " + m_folder);

    const auto der = readFile(certificateFile);
    const auto pem = readFile(keyFile);
    if (der && pem) {
        Own own { crypto::Certificate::fromDer(*der), crypto::PrivateKey::fromPem(*pem) };
        if (!own.certificate.matchesKey(own.key))
            throw Error(status::BadCertificateInvalid,
                "the client's certificate and key in " + m_folder + "/own do not belong together");
        QFile::setPermissions(keyFile, kPrivate);
        // Made anew it would need trusting again at every PLC: the plant's IT decides.
        if (QDateTime::currentSecsSinceEpoch() > own.certificate.notAfter())
            throw Error(status::BadCertificateTimeInvalid,
                "the station's own certificate " + own.certificate.thumbprintHex() + " expired on "
                    + date(own.certificate.notAfter()) + ": remove " + m_folder
                    + "/own to make a new one, and have the PLCs trust it");
        return own;
    }
    const std::string host = QSysInfo::machineHostName().toStdString();
    Own own;
    own.key = crypto::PrivateKey::generate(kKeyBits);
    own.certificate
        = crypto::Certificate::selfSigned(own.key, "Korva OPC client@" + host, applicationUri(), host, kValidDays);
    writeFile(keyFile, own.key.pem(), kPrivate);
    writeFile(certificateFile, own.certificate.der(), kPrivate | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return own;
}

std::vector<crypto::Certificate> CertificateStore::load(const char *subfolder) const
{
    std::vector<crypto::Certificate> certificates;
    const QDir folder(path(m_folder, QString::fromLatin1(subfolder)));
    for (const QString &name : folder.entryList({ QStringLiteral("*.der"), QStringLiteral("*.pem") }, QDir::Files)) {
        const auto bytes = readFile(folder.filePath(name));
        try {
            if (bytes)
                certificates.push_back(crypto::Certificate::fromPemOrDer(*bytes));
        } catch (const Error &) {
            // Not a certificate: it trusts nothing.
        }
    }
    return certificates;
}

void CertificateStore::save(const char *subfolder, const crypto::Certificate &certificate) const
{
    const QString folder = path(m_folder, QString::fromLatin1(subfolder));
    makeFolder(folder);
    writeFile(QDir(folder).filePath(QString::fromStdString(certificate.thumbprintHex()) + QStringLiteral(".der")),
        certificate.der(), kPrivate | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

std::vector<crypto::Certificate> CertificateStore::trusted() const
{
    return load("trusted");
}

std::vector<crypto::Certificate> CertificateStore::rejected() const
{
    return load("rejected");
}

void CertificateStore::trust(const crypto::Certificate &certificate) const
{
    save("trusted", certificate);
    QFile::remove(path(m_folder,
        QStringLiteral("rejected/") + QString::fromStdString(certificate.thumbprintHex()) + QStringLiteral(".der")));
}

std::optional<crypto::Certificate> CertificateStore::findRejected(std::string_view thumbprint) const
{
    const std::string prefix = upper(thumbprint);
    if (prefix.size() < kMinimumPrefix)
        return std::nullopt;
    std::optional<crypto::Certificate> found;
    for (auto &certificate : rejected()) {
        if (certificate.thumbprintHex().rfind(prefix, 0) != 0)
            continue;
        if (found)
            return std::nullopt; // ambiguous
        found = std::move(certificate);
    }
    return found;
}

int CertificateStore::remove(std::string_view thumbprint) const
{
    const std::string prefix = upper(thumbprint);
    if (prefix.size() < kMinimumPrefix)
        return 0;
    int removed = 0;
    for (const char *subfolder : { "trusted", "rejected" }) {
        const QDir folder(path(m_folder, QString::fromLatin1(subfolder)));
        for (const QString &name :
            folder.entryList({ QStringLiteral("*.der"), QStringLiteral("*.pem") }, QDir::Files)) {
            const auto bytes = readFile(folder.filePath(name));
            try {
                if (bytes && crypto::Certificate::fromPemOrDer(*bytes).thumbprintHex().rfind(prefix, 0) == 0
                    && QFile::remove(folder.filePath(name)))
                    ++removed;
            } catch (const Error &) { }
        }
    }
    return removed;
}

void CertificateStore::checkServer(const crypto::Certificate &certificate, const std::string &host) const
{
    const std::string name = "the server's certificate " + certificate.thumbprintHex();
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    if (now > certificate.notAfter())
        throw Error(status::BadCertificateTimeInvalid, name + " expired on " + date(certificate.notAfter()));
    if (now < certificate.notBefore())
        throw Error(status::BadCertificateTimeInvalid, name + " is valid only from " + date(certificate.notBefore()));
    if (const std::string reason = crypto::untrustedReason(certificate, trusted()); !reason.empty()) {
        try {
            save("rejected", certificate);
        } catch (const Error &) {
            // The refusal stands without the copy.
        }
        throw Error(status::BadCertificateUntrusted,
            name + " (" + certificate.subject() + ") is not trusted: " + reason + "; to trust it: korva-opc cert trust "
                + certificate.thumbprintHex());
    }
    if (!certificate.matchesHost(host))
        throw Error(status::BadCertificateHostNameInvalid, name + " does not name the host " + host);
}

} // namespace korva::opc::ua
