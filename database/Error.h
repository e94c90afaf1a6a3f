#pragma once

#include <QString>

#include <exception>

namespace korva {

// The one exception type of the module. `message` is what the user is told (or what a server routine turns into
// a message for the user); `detail` is technical context (a failing statement, a driver code) that the
// error window keeps apart and no log shows with secrets.
class Error : public std::exception
{
public:
    explicit Error(QString message, QString detail = {})
        : m_message(std::move(message))
        , m_detail(std::move(detail))
        , m_what(m_message.toUtf8())
    { }

    const QString &message() const noexcept { return m_message; }
    const QString &detail() const noexcept { return m_detail; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_detail;
    QByteArray m_what;
};

// Raised for statement failures; the message is the server's raw text, as the error window translates it.
class DatabaseError : public Error
{
public:
    using Error::Error;
};

// A statement failed because the server dropped the connection (a restart, a network cut) or cannot be reached to
// open a new one: the work in hand is undone, and it can be done again once the server answers.
class ConnectionLost : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// The connection was lost during COMMIT: the server may have kept the work or not. Whoever knows what the work
// wrote looks before doing it again.
class CommitIncerto : public ConnectionLost
{
public:
    using ConnectionLost::ConnectionLost;
};

// Text of any exception, for the places that must report one without knowing its type.
inline QString messageOf(const std::exception &e)
{
    if (auto *error = dynamic_cast<const Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

} // namespace korva
