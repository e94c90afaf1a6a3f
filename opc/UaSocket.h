#pragma once

// A TCP connection whose every step (name look-up, connect, send, receive) ends by a deadline.

#include "UaTypes.h"

namespace korva::opc::ua {

struct EndpointAddress
{
    std::string host;
    uint16_t port = 4840;
};

// "opc.tcp://host[:port][/path]", the host possibly "[v6 address]". Empty when the text is no such address.
std::optional<EndpointAddress> parseEndpointUrl(std::string_view url);

class Socket
{
public:
    Socket() = default;
    ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Error(BadTimeout) past the deadline, Error(BadCommunicationError) or Error(BadConnectionClosed) otherwise.
    void connect(const EndpointAddress &address, Deadline deadline);
    void send(std::string_view bytes, Deadline deadline);
    // Some bytes (at least one), waiting at most until the deadline.
    size_t receive(char *buffer, size_t size, Deadline deadline);
    void close() noexcept;
    bool isOpen() const { return m_fd >= 0; }

private:
    void wait(short events, Deadline deadline, const char *what);
    int m_fd = -1;
};

} // namespace korva::opc::ua
